# The factory presets: one data file, resources/presets/presets.json, turned into
# - the LV2 bundle's presets (pset:Preset files listed in its manifest, which Ardour and jalv
#   list), written into the bundle right after JUCE's LV2 helper writes the manifest, so every
#   link of the bundle writes them again (the data file is a link dependency);
# - VST3 preset files (.vstpreset) in build/presets/VST3, written by hosting the built VST3 bundle.
# cmake/GougeInstall.cmake installs the VST3 files where VST3 hosts look for them.
set (GOUGE_PRESET_DATA "${PROJECT_SOURCE_DIR}/resources/presets/presets.json")
set (GOUGE_VST3_PRESET_BUILD_DIR "${CMAKE_BINARY_DIR}/presets/VST3")

add_subdirectory (tools/presets)

if (TARGET VornikGouge_LV2)
    add_dependencies (VornikGouge_LV2 gouge_lv2_presets)
    set_property (TARGET VornikGouge_LV2 APPEND PROPERTY LINK_DEPENDS "${GOUGE_PRESET_DATA}")
    add_custom_command (TARGET VornikGouge_LV2 POST_BUILD
        COMMAND gouge_lv2_presets "${GOUGE_PRESET_DATA}"
                "$<GENEX_EVAL:$<TARGET_PROPERTY:VornikGouge_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
                "${GOUGE_MAKER_URL}/gouge"
        VERBATIM)
endif ()

set (gouge_vst3_presets_stamp "${GOUGE_VST3_PRESET_BUILD_DIR}/.written")
add_custom_command (OUTPUT "${gouge_vst3_presets_stamp}"
    COMMAND gouge_vst3_presets "${GOUGE_PRESET_DATA}"
            "$<GENEX_EVAL:$<TARGET_PROPERTY:VornikGouge_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
            "${GOUGE_VST3_PRESET_BUILD_DIR}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${gouge_vst3_presets_stamp}"
    DEPENDS gouge_vst3_presets VornikGouge_VST3 "${GOUGE_PRESET_DATA}"
    COMMENT "Writing the VST3 factory presets"
    VERBATIM)
add_custom_target (VornikGouge_VST3_Presets ALL DEPENDS "${gouge_vst3_presets_stamp}")
