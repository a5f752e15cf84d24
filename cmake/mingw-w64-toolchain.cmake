# The Windows (x86-64) build made here with Debian's MinGW-w64 (the POSIX-threads GCC), for the test
# command's Windows lane: scripts/test.sh configures it with this file. Its programs run under Debian's
# wine64 (scripts/wine-run.sh), in a Wine prefix of the build folder's own.
#   GOUGE_MINGW_PREFIX: the static C libraries scripts/mingw-libs.sh built (default .cache/mingw-w64)
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR AMD64)
set (gouge_mingw_host x86_64-w64-mingw32)

set (CMAKE_C_COMPILER ${gouge_mingw_host}-gcc-posix)
set (CMAKE_CXX_COMPILER ${gouge_mingw_host}-g++-posix)
set (CMAKE_RC_COMPILER ${gouge_mingw_host}-windres)

get_filename_component (gouge_mingw_repo "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if (NOT GOUGE_MINGW_PREFIX)
    set (GOUGE_MINGW_PREFIX "${gouge_mingw_repo}/.cache/mingw-w64")
endif ()
set (GOUGE_MINGW_PREFIX "${GOUGE_MINGW_PREFIX}" CACHE PATH "Static MinGW-w64 libraries (scripts/mingw-libs.sh)")
# Try-compile projects see the toolchain file again: hand them the prefix.
list (APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GOUGE_MINGW_PREFIX)

# pkg-config reads the lane's libraries only.
set (ENV{PKG_CONFIG_LIBDIR} "${GOUGE_MINGW_PREFIX}/lib/pkgconfig:${GOUGE_MINGW_PREFIX}/share/pkgconfig")
set (ENV{PKG_CONFIG_PATH} "")

set (CMAKE_FIND_ROOT_PATH "/usr/${gouge_mingw_host}" "${GOUGE_MINGW_PREFIX}")
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The libraries are static: FLAC's headers (for FLAC itself, libsndfile and JUCE) must not import from a DLL.
set (CMAKE_C_FLAGS_INIT "-DFLAC__NO_DLL")
set (CMAKE_CXX_FLAGS_INIT "-DFLAC__NO_DLL")

# The C and C++ runtimes and winpthread go into each DLL and program, which then import only
# Windows' own DLLs, as the MSVC build with the static runtime does.
set (CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set (CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set (CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Programs the build or the tests run go through Wine, in the build folder's own prefix.
set (CMAKE_CROSSCOMPILING_EMULATOR "${gouge_mingw_repo}/scripts/wine-run.sh")
