# `cmake --install build` puts the plug-in bundles into the user's plug-in folders and
# the renderer into <prefix>/bin, the VST3 factory presets into the user's VST3 preset folder.
# The places can be changed:
#   cmake --install build --prefix ~/.local                      (renderer into ~/.local/bin)
#   -DGOUGE_VST3_INSTALL_DIR=... -DGOUGE_LV2_INSTALL_DIR=...     (bundle folders, at configure time)
#   -DGOUGE_CLAP_INSTALL_DIR=...
#   -DGOUGE_VST3_PRESET_INSTALL_DIR=...                          (VST3 preset folder, at configure time)
# Each install writes build/install_manifest.txt; scripts/uninstall.sh removes what it lists.
include (GNUInstallDirs)

# VST3 preset files go to the user's preset folder that VST3 hosts read (the SDK's preset locations).
if (WIN32)
    set (gouge_default_vst3_dir "$ENV{CommonProgramFiles}/VST3")
    set (gouge_default_clap_dir "$ENV{CommonProgramFiles}/CLAP")
    set (gouge_default_vst3_preset_dir "$ENV{USERPROFILE}/Documents/VST3 Presets")
elseif (APPLE)
    set (gouge_default_vst3_dir "$ENV{HOME}/Library/Audio/Plug-Ins/VST3")
    set (gouge_default_au_dir "$ENV{HOME}/Library/Audio/Plug-Ins/Components")
    set (gouge_default_clap_dir "$ENV{HOME}/Library/Audio/Plug-Ins/CLAP")
    set (gouge_default_vst3_preset_dir "$ENV{HOME}/Library/Audio/Presets")
else ()
    set (gouge_default_vst3_dir "$ENV{HOME}/.vst3")
    set (gouge_default_lv2_dir "$ENV{HOME}/.lv2")
    set (gouge_default_clap_dir "$ENV{HOME}/.clap")
    set (gouge_default_vst3_preset_dir "$ENV{HOME}/.vst3/presets")
endif ()

# The VST3 presets are installed as a folder, and a folder install of a folder never written
# passes without a word: the component refuses to start instead, before it copies anything.
install (CODE "
    if (NOT EXISTS \"${gouge_vst3_presets_stamp}\")
        message (FATAL_ERROR \"The VST3 presets are not built (${GOUGE_VST3_PRESET_BUILD_DIR}): build the target gouge_run first\")
    endif ()"
    COMPONENT plugins)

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

# The CLAP is one file on Linux and Windows, a bundle folder on macOS.
set (GOUGE_CLAP_INSTALL_DIR "${gouge_default_clap_dir}" CACHE PATH "Folder the CLAP is installed into")
if (APPLE)
    install (DIRECTORY "$<TARGET_BUNDLE_DIR:VornikGouge_CLAP>" DESTINATION "${GOUGE_CLAP_INSTALL_DIR}"
             COMPONENT plugins USE_SOURCE_PERMISSIONS)
else ()
    install (FILES "$<TARGET_FILE:VornikGouge_CLAP>" DESTINATION "${GOUGE_CLAP_INSTALL_DIR}" COMPONENT plugins)
endif ()

if (TARGET VornikGouge_AU)
    set (GOUGE_AU_INSTALL_DIR "${gouge_default_au_dir}" CACHE PATH "Folder the AU component is installed into")
    install (DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:VornikGouge_AU,JUCE_PLUGIN_ARTEFACT_FILE>>"
             DESTINATION "${GOUGE_AU_INSTALL_DIR}" COMPONENT plugins USE_SOURCE_PERMISSIONS)
endif ()

# The destinations of the components plugins and renderer, for the record of the folders an install
# makes (cmake/GougeInstallFolders.cmake); the renderer's prefix is the install's own.
set (gouge_plugins_destinations "${GOUGE_VST3_INSTALL_DIR}" "${GOUGE_VST3_PRESET_INSTALL_DIR}" "${GOUGE_CLAP_INSTALL_DIR}")
foreach (destination GOUGE_LV2_INSTALL_DIR GOUGE_AU_INSTALL_DIR)
    if (DEFINED ${destination})
        list (APPEND gouge_plugins_destinations "${${destination}}")
    endif ()
endforeach ()
file (WRITE "${CMAKE_BINARY_DIR}/install-destinations-plugins.cmake"
      "set (gouge_install_destinations [==[${gouge_plugins_destinations}]==])\n")
file (WRITE "${CMAKE_BINARY_DIR}/install-destinations-renderer.cmake"
      "set (gouge_install_destinations \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")\n")

# What the run command (scripts/run.sh) builds before it installs the components plugins and
# renderer: every file those components install, and the Standalone it points to. The test
# bootstrap.run_command_builds_what_it_installs fails when an install rule of those components takes
# a file of the build folder that this target does not make.
add_custom_target (gouge_run)
add_dependencies (gouge_run VornikGouge_VST3 VornikGouge_VST3_Presets VornikGouge_CLAP gouge_render)
foreach (format LV2 AU Standalone)
    if (TARGET VornikGouge_${format})
        add_dependencies (gouge_run VornikGouge_${format})
    endif ()
endforeach ()
