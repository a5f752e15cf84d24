# `cmake --install build` puts the plug-in bundles into the user's plug-in folders and
# the renderer into <prefix>/bin, the VST3 factory presets into the user's VST3 preset folder.
# The places can be changed:
#   cmake --install build --prefix ~/.local                      (renderer into ~/.local/bin)
#   -DGOUGE_VST3_INSTALL_DIR=... -DGOUGE_LV2_INSTALL_DIR=...     (bundle folders, at configure time)
#   -DGOUGE_VST3_PRESET_INSTALL_DIR=...                          (VST3 preset folder, at configure time)
# Each install writes build/install_manifest.txt; scripts/uninstall.sh removes what it lists.
include (GNUInstallDirs)

# VST3 preset files go to the user's preset folder that VST3 hosts read (the SDK's preset locations).
if (WIN32)
    set (gouge_default_vst3_dir "$ENV{CommonProgramFiles}/VST3")
    set (gouge_default_vst3_preset_dir "$ENV{USERPROFILE}/Documents/VST3 Presets")
elseif (APPLE)
    set (gouge_default_vst3_dir "$ENV{HOME}/Library/Audio/Plug-Ins/VST3")
    set (gouge_default_au_dir "$ENV{HOME}/Library/Audio/Plug-Ins/Components")
    set (gouge_default_vst3_preset_dir "$ENV{HOME}/Library/Audio/Presets")
else ()
    set (gouge_default_vst3_dir "$ENV{HOME}/.vst3")
    set (gouge_default_lv2_dir "$ENV{HOME}/.lv2")
    set (gouge_default_vst3_preset_dir "$ENV{HOME}/.vst3/presets")
endif ()

set (GOUGE_VST3_INSTALL_DIR "${gouge_default_vst3_dir}" CACHE PATH "Folder the VST3 bundle is installed into")
install (DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:VornikGouge_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
         DESTINATION "${GOUGE_VST3_INSTALL_DIR}" COMPONENT plugins USE_SOURCE_PERMISSIONS)

set (GOUGE_VST3_PRESET_INSTALL_DIR "${gouge_default_vst3_preset_dir}/Vornik/Vornik Gouge" CACHE PATH
     "Folder the VST3 factory presets are installed into")
install (DIRECTORY "${GOUGE_VST3_PRESET_BUILD_DIR}/" DESTINATION "${GOUGE_VST3_PRESET_INSTALL_DIR}"
         COMPONENT plugins FILES_MATCHING PATTERN "*.vstpreset")

if (TARGET VornikGouge_LV2)
    set (GOUGE_LV2_INSTALL_DIR "${gouge_default_lv2_dir}" CACHE PATH "Folder the LV2 bundle is installed into")
    install (DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:VornikGouge_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
             DESTINATION "${GOUGE_LV2_INSTALL_DIR}" COMPONENT plugins USE_SOURCE_PERMISSIONS)
endif ()

if (TARGET VornikGouge_AU)
    set (GOUGE_AU_INSTALL_DIR "${gouge_default_au_dir}" CACHE PATH "Folder the AU component is installed into")
    install (DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:VornikGouge_AU,JUCE_PLUGIN_ARTEFACT_FILE>>"
             DESTINATION "${GOUGE_AU_INSTALL_DIR}" COMPONENT plugins USE_SOURCE_PERMISSIONS)
endif ()
