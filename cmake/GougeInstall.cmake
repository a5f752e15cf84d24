# `cmake --install build` puts the plug-in bundles into the user's plug-in folders and
# the renderer into <prefix>/bin, the VST3 factory presets into the user's VST3 preset folder.
# The places can be changed:
#   cmake --install build --prefix ~/.local                      (renderer into ~/.local/bin)
#   -DGOUGE_VST3_INSTALL_DIR=... -DGOUGE_LV2_INSTALL_DIR=...     (bundle folders, at configure time)
#   -DGOUGE_CLAP_INSTALL_DIR=...
#   -DGOUGE_VST3_PRESET_INSTALL_DIR=...                          (VST3 preset folder, at configure time)
# Each install writes build/install_manifest.txt; scripts/uninstall.sh removes what it lists.

# The default folders on <system> (CMAKE_SYSTEM_NAME), from the environment, as <prefix>_vst3_dir,
# <prefix>_clap_dir, <prefix>_vst3_preset_dir, and <prefix>_au_dir or <prefix>_lv2_dir where the
# system has that format. VST3 preset files go to the user's preset folder that VST3 hosts read (the
# SDK's preset locations). Windows names its folders with backslashes, which the install script
# CMake writes would read as escapes ("Invalid character escape '\P'"): they are taken in CMake's
# form, with forward slashes (by hand: file (TO_CMAKE_PATH) would also split "C:" off as a list item
# where the host is not Windows, as in the test).
function (gouge_default_install_dirs system prefix)
    if (system STREQUAL "Windows")
        string (REPLACE "\\" "/" common_files "$ENV{CommonProgramFiles}")
        string (REPLACE "\\" "/" profile "$ENV{USERPROFILE}")
        set (${prefix}_vst3_dir "${common_files}/VST3" PARENT_SCOPE)
        set (${prefix}_clap_dir "${common_files}/CLAP" PARENT_SCOPE)
        set (${prefix}_vst3_preset_dir "${profile}/Documents/VST3 Presets" PARENT_SCOPE)
    elseif (system STREQUAL "Darwin")
        set (${prefix}_vst3_dir "$ENV{HOME}/Library/Audio/Plug-Ins/VST3" PARENT_SCOPE)
        set (${prefix}_au_dir "$ENV{HOME}/Library/Audio/Plug-Ins/Components" PARENT_SCOPE)
        set (${prefix}_clap_dir "$ENV{HOME}/Library/Audio/Plug-Ins/CLAP" PARENT_SCOPE)
        set (${prefix}_vst3_preset_dir "$ENV{HOME}/Library/Audio/Presets" PARENT_SCOPE)
    else ()
        set (${prefix}_vst3_dir "$ENV{HOME}/.vst3" PARENT_SCOPE)
        set (${prefix}_lv2_dir "$ENV{HOME}/.lv2" PARENT_SCOPE)
        set (${prefix}_clap_dir "$ENV{HOME}/.clap" PARENT_SCOPE)
        set (${prefix}_vst3_preset_dir "$ENV{HOME}/.vst3/presets" PARENT_SCOPE)
    endif ()
endfunction ()

# The function alone for a script (tests/bootstrap/windows-install-folders-test.cmake): cmake -P has no install().
if (CMAKE_SCRIPT_MODE_FILE)
    return ()
endif ()

include (GNUInstallDirs)
gouge_default_install_dirs ("${CMAKE_SYSTEM_NAME}" gouge_default)

# A destination folder set at configure time; on Windows one typed with backslashes is taken in
# CMake's form as well (the variable then holds it for the rest of the configure).
macro (gouge_install_dir variable default description)
    set (${variable} "${default}" CACHE PATH "${description}")
    if (CMAKE_SYSTEM_NAME STREQUAL "Windows")
        string (REPLACE "\\" "/" ${variable} "${${variable}}")
    endif ()
endmacro ()

# The VST3 presets are installed as a folder, and a folder install of a folder never written
# passes without a word: the component refuses to start instead, before it copies anything.
install (CODE "
    if (NOT EXISTS \"${gouge_vst3_presets_stamp}\")
        message (FATAL_ERROR \"The VST3 presets are not built (${GOUGE_VST3_PRESET_BUILD_DIR}): build the target gouge_run first\")
    endif ()"
    COMPONENT plugins)

gouge_install_dir (GOUGE_VST3_INSTALL_DIR "${gouge_default_vst3_dir}" "Folder the VST3 bundle is installed into")
install (DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:VornikGouge_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
         DESTINATION "${GOUGE_VST3_INSTALL_DIR}" COMPONENT plugins USE_SOURCE_PERMISSIONS)

gouge_install_dir (GOUGE_VST3_PRESET_INSTALL_DIR "${gouge_default_vst3_preset_dir}/Vornik/Vornik Gouge"
                   "Folder the VST3 factory presets are installed into")
install (DIRECTORY "${GOUGE_VST3_PRESET_BUILD_DIR}/" DESTINATION "${GOUGE_VST3_PRESET_INSTALL_DIR}"
         COMPONENT plugins FILES_MATCHING PATTERN "*.vstpreset")

if (TARGET VornikGouge_LV2)
    gouge_install_dir (GOUGE_LV2_INSTALL_DIR "${gouge_default_lv2_dir}" "Folder the LV2 bundle is installed into")
    install (DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:VornikGouge_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
             DESTINATION "${GOUGE_LV2_INSTALL_DIR}" COMPONENT plugins USE_SOURCE_PERMISSIONS)
endif ()

# The CLAP is one file on Linux and Windows, a bundle folder on macOS.
gouge_install_dir (GOUGE_CLAP_INSTALL_DIR "${gouge_default_clap_dir}" "Folder the CLAP is installed into")
if (APPLE)
    install (DIRECTORY "$<TARGET_BUNDLE_DIR:VornikGouge_CLAP>" DESTINATION "${GOUGE_CLAP_INSTALL_DIR}"
             COMPONENT plugins USE_SOURCE_PERMISSIONS)
else ()
    install (FILES "$<TARGET_FILE:VornikGouge_CLAP>" DESTINATION "${GOUGE_CLAP_INSTALL_DIR}" COMPONENT plugins)
endif ()

if (TARGET VornikGouge_AU)
    gouge_install_dir (GOUGE_AU_INSTALL_DIR "${gouge_default_au_dir}" "Folder the AU component is installed into")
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
