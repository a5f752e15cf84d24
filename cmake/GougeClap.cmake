# The CLAP: our processor wrapped by clap-juce-extensions, from the copies in third_party/ (see
# third_party/VENDORED.md). Its own CMakeLists adds the CLAP headers and helpers from git submodules
# of its own; we declare the same targets here on our copies instead, so nothing is nested.
set (gouge_clap_root "${PROJECT_SOURCE_DIR}/third_party")

if (NOT TARGET clap)
    add_library (clap INTERFACE)
    target_include_directories (clap SYSTEM INTERFACE "${gouge_clap_root}/clap/include")
    add_library (clap-core ALIAS clap)
endif ()
if (NOT TARGET clap-helpers)
    add_library (clap-helpers INTERFACE)
    target_include_directories (clap-helpers SYSTEM INTERFACE "${gouge_clap_root}/clap-helpers/include")
    target_link_libraries (clap-helpers INTERFACE clap)
endif ()

set (gouge_clap_extensions_dir "${gouge_clap_root}/clap-juce-extensions")

# What the processor uses to learn that it is the CLAP (clap_juce_extensions::clap_properties).
add_library (clap_juce_extensions STATIC "${gouge_clap_extensions_dir}/src/extensions/clap-juce-extensions.cpp")
target_include_directories (clap_juce_extensions SYSTEM PUBLIC "${gouge_clap_extensions_dir}/include")
target_compile_definitions (clap_juce_extensions PUBLIC HAS_CLAP_JUCE_EXTENSIONS=1)
target_link_libraries (clap_juce_extensions PUBLIC clap-helpers)
set_target_properties (clap_juce_extensions PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    CXX_VISIBILITY_PRESET hidden)

# The wrapper's sources with our patches (cmake/clap-patches, each saying why), in a copy in the build
# folder: the vendored tree is never written. A new copy is made when a source or a patch changes.
find_package (Git REQUIRED)
file (GLOB gouge_clap_patches CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/clap-patches/*.patch")
file (GLOB gouge_clap_wrapper_sources "${gouge_clap_extensions_dir}/src/wrapper/*")
set (gouge_clap_patched "${CMAKE_BINARY_DIR}/clap-patched")
set (gouge_clap_stamp_text "")
foreach (file IN LISTS gouge_clap_wrapper_sources gouge_clap_patches)
    set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
    file (SHA256 "${file}" hash)
    string (APPEND gouge_clap_stamp_text "${file} ${hash}\n")
endforeach ()
set (gouge_clap_stamp "${gouge_clap_patched}/.patched")
set (gouge_clap_old_stamp_text "")
if (EXISTS "${gouge_clap_stamp}")
    file (READ "${gouge_clap_stamp}" gouge_clap_old_stamp_text)
endif ()
if (NOT gouge_clap_old_stamp_text STREQUAL gouge_clap_stamp_text)
    file (REMOVE_RECURSE "${gouge_clap_patched}")
    file (COPY "${gouge_clap_extensions_dir}/src/wrapper" DESTINATION "${gouge_clap_patched}/src")
    foreach (patch IN LISTS gouge_clap_patches)
        # The ceiling keeps git from taking the build folder for a part of our repository.
        execute_process (COMMAND "${CMAKE_COMMAND}" -E env "GIT_CEILING_DIRECTORIES=${CMAKE_BINARY_DIR}"
                                 "${GIT_EXECUTABLE}" apply --ignore-whitespace "${patch}"
                         WORKING_DIRECTORY "${gouge_clap_patched}" RESULT_VARIABLE failed ERROR_VARIABLE errors)
        if (failed)
            message (FATAL_ERROR "CLAP wrapper patch ${patch} does not apply:\n${errors}")
        endif ()
    endforeach ()
    # file (COPY) keeps the sources' times: a patch taken away would leave the build thinking the
    # objects of the patched copy up to date.
    file (GLOB copied_sources "${gouge_clap_patched}/src/wrapper/*")
    file (TOUCH ${copied_sources})
    file (WRITE "${gouge_clap_stamp}" "${gouge_clap_stamp_text}")
endif ()

# The wrapper's sources, compiled into the CLAP module itself.
add_library (clap_juce_sources INTERFACE)
set_property (TARGET clap_juce_sources PROPERTY CXX_STANDARD ${CMAKE_CXX_STANDARD})
set_property (TARGET clap_juce_sources PROPERTY CLAP_JUCE_SOURCE_DIR "${gouge_clap_extensions_dir}")
if (APPLE)
    target_sources (clap_juce_sources INTERFACE "${gouge_clap_patched}/src/wrapper/clap-juce-mac.mm")
else ()
    target_sources (clap_juce_sources INTERFACE "${gouge_clap_patched}/src/wrapper/clap-juce-wrapper.cpp")
endif ()
target_include_directories (clap_juce_sources SYSTEM INTERFACE "${gouge_clap_extensions_dir}/include")

include ("${gouge_clap_extensions_dir}/cmake/ClapTargetHelpers.cmake")

# Plain values in the parameters' own ranges (ALL: every ranged parameter, not only the discrete ones);
# parameter events of a block are applied before the block (event resolution 0), as JUCE's VST3
# wrapper applies a block's changes.
clap_juce_extensions_plugin (TARGET VornikGouge
    CLAP_ID "example.vornik.gouge"
    CLAP_FEATURES audio-effect mixing stereo
    CLAP_MANUAL_URL "${GOUGE_MAKER_URL}"
    CLAP_SUPPORT_URL "${GOUGE_MAKER_URL}"
    CLAP_USE_JUCE_PARAMETER_RANGES ALL)
