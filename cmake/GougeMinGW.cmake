# What the MinGW-w64 build (the test command's Windows lane, cmake/mingw-w64-toolchain.cmake) needs
# around JUCE that MSVC brings by itself. Included before JUCE is added, so every target sees it.

# Headers MinGW-w64 10 lacks or gets wrong (cmake/mingw/include, our own), and Direct2D's d2d1_2.h
# and d2d1_3.h from Wine's headers (libwine-dev), copied alone so that no other Wine header shadows
# MinGW's.
set (gouge_wine_headers "/usr/include/wine/wine/windows")
set (gouge_mingw_extra_headers "${CMAKE_BINARY_DIR}/mingw-wine-headers")
foreach (header d2d1_2.h d2d1_3.h d2d1effects_1.h d2d1effects_2.h)
    if (NOT EXISTS "${gouge_wine_headers}/${header}")
        message (FATAL_ERROR "The Windows lane needs ${gouge_wine_headers}/${header}: run scripts/bootstrap.sh --tests")
    endif ()
    configure_file ("${gouge_wine_headers}/${header}" "${gouge_mingw_extra_headers}/${header}" COPYONLY)
endforeach ()
# Ours first: they wrap Wine's and MinGW's with #include_next (each BEFORE goes in front of the last).
include_directories (BEFORE SYSTEM "${gouge_mingw_extra_headers}")
include_directories (BEFORE SYSTEM "${CMAKE_CURRENT_LIST_DIR}/mingw/include")

# GCC ignores MSVC's #pragma comment (lib, ...): the Windows libraries JUCE's modules name that way.
link_libraries (
    kernel32 user32 gdi32 advapi32 shell32 ole32 oleaut32 uuid comdlg32 comctl32 imm32 dwmapi
    winmm wininet ws2_32 version shlwapi dbghelp setupapi ksuser sapi
    d2d1 dwrite dxgi d3d11 dcomp dxguid opengl32 glu32 vfw32)

# FLAC and Opus are built with GCC's stack protector: its runtime (MinGW's static libssp) ends every link.
string (APPEND CMAKE_C_STANDARD_LIBRARIES " -lssp")
string (APPEND CMAKE_CXX_STANDARD_LIBRARIES " -lssp")

# Debian's JUCE names zlib to the linker as plain -lz: it is found among the lane's libraries.
link_directories ("${GOUGE_MINGW_PREFIX}/lib")

# The C libraries JUCE's Debian tree leaves to the system, static from scripts/mingw-libs.sh.
set (PKG_CONFIG_ARGN --static)
find_package (PkgConfig REQUIRED)
pkg_check_modules (GOUGE_MINGW_CODECS REQUIRED IMPORTED_TARGET zlib libpng libjpeg flac vorbisenc vorbisfile vorbis ogg)
add_library (gouge_codecs INTERFACE)
target_link_libraries (gouge_codecs INTERFACE PkgConfig::GOUGE_MINGW_CODECS)
