# `cmake --install build` puts the plug-in bundles into the user's plug-in folders and
# the renderer into <prefix>/bin. Both places can be changed:
#   cmake --install build --prefix ~/.local                      (renderer into ~/.local/bin)
#   -DGOUGE_VST3_INSTALL_DIR=... -DGOUGE_LV2_INSTALL_DIR=...     (bundle folders, at configure time)
# Each install writes build/install_manifest.txt; scripts/uninstall.sh removes what it lists.
include (GNUInstallDirs)

if (WIN32)
    set (gouge_default_vst3_dir "$ENV{CommonProgramFiles}/VST3")
elseif (APPLE)
    set (gouge_default_vst3_dir "$ENV{HOME}/Library/Audio/Plug-Ins/VST3")
    set (gouge_default_au_dir "$ENV{HOME}/Library/Audio/Plug-Ins/Components")
else ()
    set (gouge_default_vst3_dir "$ENV{HOME}/.vst3")
    set (gouge_default_lv2_dir "$ENV{HOME}/.lv2")
endif ()

set (GOUGE_VST3_INSTALL_DIR "${gouge_default_vst3_dir}" CACHE PATH "Folder the VST3 bundle is installed into")
install (DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:VornikGouge_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
         DESTINATION "${GOUGE_VST3_INSTALL_DIR}" COMPONENT plugins USE_SOURCE_PERMISSIONS)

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
