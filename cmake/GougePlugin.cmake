# The plug-in: VST3, LV2 and Standalone, built from one shared-code target.

# Debian's JUCE links the system's codec libraries but leaves FLAC and Vorbis to us;
# JUCE's own tree compiles its bundled copies.
if (GOUGE_JUCE_IS_DEBIAN AND NOT TARGET gouge_codecs)
    find_package (PkgConfig REQUIRED)
    pkg_check_modules (GOUGE_CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg)
    add_library (gouge_codecs INTERFACE)
    target_link_libraries (gouge_codecs INTERFACE PkgConfig::GOUGE_CODECS)
elseif (NOT TARGET gouge_codecs)
    add_library (gouge_codecs INTERFACE)
endif ()

file (GLOB gouge_font_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/fonts/*.ttf")
file (GLOB gouge_image_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/images/*.png")
juce_add_binary_data (GougeAssets
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${gouge_font_files} ${gouge_image_files})

set (gouge_plugin_formats VST3 LV2 Standalone)
if (APPLE)
    list (APPEND gouge_plugin_formats AU)
endif ()

juce_add_plugin (VornikGouge
    PRODUCT_NAME "Vornik Gouge"
    COMPANY_NAME "Vornik"
    COMPANY_WEBSITE "${GOUGE_MAKER_URL}"
    COMPANY_EMAIL ""
    VERSION "${PROJECT_VERSION}"
    PLUGIN_MANUFACTURER_CODE Vrnk
    PLUGIN_CODE Vgu1
    FORMATS ${gouge_plugin_formats}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx
    LV2URI "${GOUGE_MAKER_URL}/gouge"
    COPY_PLUGIN_AFTER_BUILD FALSE)

# MinGW (the test command's Windows lane): the VST3 SDK's manifest tool JUCE builds starts at wmain.
if (MINGW AND TARGET juce_vst3_helper)
    target_link_options (juce_vst3_helper PRIVATE -municode)
endif ()

file (GLOB gouge_ui_sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/source/editor/*.cpp"
    "${PROJECT_SOURCE_DIR}/source/display/*.cpp"
    "${PROJECT_SOURCE_DIR}/source/style/*.cpp")

target_sources (VornikGouge PRIVATE
    "${PROJECT_SOURCE_DIR}/source/engine/VornikGougeProcessor.cpp"
    "${PROJECT_SOURCE_DIR}/source/engine/StateTextGuard.cpp"
    ${gouge_ui_sources})

target_include_directories (VornikGouge PUBLIC "${PROJECT_SOURCE_DIR}/source")

target_compile_definitions (VornikGouge
    PUBLIC
        "GOUGE_MAKER_URL=\"${GOUGE_MAKER_URL}\""
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0)

if (GOUGE_JUCE_IS_DEBIAN)
    # Debian's patch checks the URI before JUCE reads the one juce_add_plugin writes.
    target_compile_definitions (VornikGouge PUBLIC "JucePlugin_LV2URI=\"${GOUGE_MAKER_URL}/gouge\"")
endif ()

target_link_libraries (VornikGouge
    PRIVATE
        GougeAssets
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_gui_extra
        gouge_codecs
    PUBLIC
        gouge_engine
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Other targets (tests, renderer) reuse the compiled shared code: they take its
# include paths and definitions, and link the archive without compiling JUCE again.
add_library (gouge_plugin_code INTERFACE)
target_include_directories (gouge_plugin_code INTERFACE
    $<TARGET_PROPERTY:VornikGouge,INCLUDE_DIRECTORIES>)
target_compile_definitions (gouge_plugin_code INTERFACE
    $<TARGET_PROPERTY:VornikGouge,COMPILE_DEFINITIONS>)
target_link_libraries (gouge_plugin_code INTERFACE VornikGouge)

# A program that loads the built bundles (tests, benchmarks, tools): GOUGE_<FORMAT>_BUNDLE names each
# bundle's path in the build tree, and the bundles are built first.
#   gouge_use_built_bundles (<target> VST3 [LV2])
function (gouge_use_built_bundles target)
    foreach (format IN LISTS ARGN)
        target_compile_definitions (${target} PRIVATE
            "GOUGE_${format}_BUNDLE=\"$<GENEX_EVAL:$<TARGET_PROPERTY:VornikGouge_${format},JUCE_PLUGIN_ARTEFACT_FILE>>\"")
        add_dependencies (${target} VornikGouge_${format})
    endforeach ()
endfunction ()
