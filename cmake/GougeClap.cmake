# The CLAP: our processor wrapped by clap-juce-extensions, from the copies in third_party/ (see
# third_party/VENDORED.md). Its own CMakeLists adds the CLAP headers and helpers from git submodules
# of its own; we declare the same targets here on our copies instead, so nothing is nested or patched.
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

# The wrapper's sources, compiled into the CLAP module itself.
add_library (clap_juce_sources INTERFACE)
set_property (TARGET clap_juce_sources PROPERTY CXX_STANDARD ${CMAKE_CXX_STANDARD})
set_property (TARGET clap_juce_sources PROPERTY CLAP_JUCE_SOURCE_DIR "${gouge_clap_extensions_dir}")
if (APPLE)
    target_sources (clap_juce_sources INTERFACE "${gouge_clap_extensions_dir}/src/wrapper/clap-juce-mac.mm")
else ()
    target_sources (clap_juce_sources INTERFACE "${gouge_clap_extensions_dir}/src/wrapper/clap-juce-wrapper.cpp")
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
