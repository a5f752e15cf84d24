# Release packages, named with the project's one version:
#   cmake --build build [--config Release] --target gouge_package     (into build/packages)
# Linux: VornikGouge-<version>-linux-x86_64.tar.gz (the VST3, the LV2, the CLAP, the VST3 presets,
#   gouge-render and install.sh); Windows: VornikGouge-<version>-windows-x64-setup.exe (Inno Setup)
#   and VornikGouge-<version>-windows-x64-vst3.zip; macOS: VornikGouge-<version>-macos.pkg (the
#   VST3, the AU, the CLAP and the VST3 presets). Each holds the licence, the fonts' licences and a read-me.
# What goes in is the install component `package` (not part of a plain `cmake --install`), laid out
# as each package installs it; the scripts in packaging/ (filled in here) stage it and pack it.
set (GOUGE_PACKAGE_BASENAME "VornikGouge-${PROJECT_VERSION}")
set (GOUGE_PACKAGE_OUTPUT_DIR "${CMAKE_BINARY_DIR}/packages")
set (gouge_packaging_dir "${CMAKE_BINARY_DIR}/packaging")
set (gouge_stage_dir "${gouge_packaging_dir}/stage")

# The version for the release workflow, which checks the tag against it.
file (WRITE "${gouge_packaging_dir}/version.txt" "${PROJECT_VERSION}\n")
configure_file ("${PROJECT_SOURCE_DIR}/packaging/README.txt.in" "${gouge_packaging_dir}/README.txt" @ONLY)

if (WIN32)
    # Windows' file version takes numbers only: the version's leading numeric part.
    string (REGEX MATCH "^[0-9]+(\\.[0-9]+)*" gouge_numeric_version "${PROJECT_VERSION}")
    set (gouge_vst3_destination "VST3")
    set (gouge_clap_destination "CLAP")
    set (gouge_presets_destination "VST3 Presets")
    set (gouge_docs_destination ".")
    file (TO_NATIVE_PATH "${gouge_stage_dir}" gouge_stage_dir_native)
    file (TO_NATIVE_PATH "${GOUGE_PACKAGE_OUTPUT_DIR}" gouge_output_dir_native)
    configure_file ("${PROJECT_SOURCE_DIR}/packaging/windows/VornikGouge.iss.in" "${gouge_packaging_dir}/VornikGouge.iss" @ONLY)
    configure_file ("${PROJECT_SOURCE_DIR}/packaging/windows/make-packages.cmake.in"
                    "${gouge_packaging_dir}/make-packages.cmake" @ONLY)
elseif (APPLE)
    set (gouge_vst3_destination "Library/Audio/Plug-Ins/VST3")
    set (gouge_au_destination "Library/Audio/Plug-Ins/Components")
    set (gouge_clap_destination "Library/Audio/Plug-Ins/CLAP")
    set (gouge_presets_destination "Library/Audio/Presets/Vornik/Vornik Gouge")
    set (gouge_docs_destination "Library/Application Support/Vornik/Vornik Gouge")
    # The installer refuses Macs whose processor the build has no code for.
    if (CMAKE_OSX_ARCHITECTURES)
        string (REPLACE ";" "," gouge_macos_architectures "${CMAKE_OSX_ARCHITECTURES}")
    else ()
        set (gouge_macos_architectures "${CMAKE_SYSTEM_PROCESSOR}")
    endif ()
    configure_file ("${PROJECT_SOURCE_DIR}/packaging/macos/distribution.xml.in" "${gouge_packaging_dir}/distribution.xml" @ONLY)
    configure_file ("${PROJECT_SOURCE_DIR}/packaging/macos/make-pkg.cmake.in" "${gouge_packaging_dir}/make-packages.cmake" @ONLY)
else ()
    set (gouge_vst3_destination "vst3")
    set (gouge_lv2_destination "lv2")
    set (gouge_clap_destination "clap")
    set (gouge_presets_destination "vst3-presets")
    set (gouge_docs_destination ".")
    configure_file ("${PROJECT_SOURCE_DIR}/packaging/linux/install.sh.in" "${gouge_packaging_dir}/install.sh" @ONLY)
    configure_file ("${PROJECT_SOURCE_DIR}/packaging/linux/make-tarball.cmake.in" "${gouge_packaging_dir}/make-packages.cmake" @ONLY)
    install (PROGRAMS "${gouge_packaging_dir}/install.sh" DESTINATION "." COMPONENT package EXCLUDE_FROM_ALL)
    install (TARGETS gouge_render RUNTIME DESTINATION "bin" COMPONENT package EXCLUDE_FROM_ALL)
endif ()

function (gouge_package_bundle target destination)
    if (TARGET ${target} AND destination)
        install (DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:${target},JUCE_PLUGIN_ARTEFACT_FILE>>"
                 DESTINATION "${destination}" COMPONENT package EXCLUDE_FROM_ALL USE_SOURCE_PERMISSIONS)
    endif ()
endfunction ()

gouge_package_bundle (VornikGouge_VST3 "${gouge_vst3_destination}")
gouge_package_bundle (VornikGouge_LV2 "${gouge_lv2_destination}")
gouge_package_bundle (VornikGouge_AU "${gouge_au_destination}")
# The CLAP: one file on Linux and Windows, a bundle folder on macOS.
if (APPLE)
    install (DIRECTORY "$<TARGET_BUNDLE_DIR:VornikGouge_CLAP>" DESTINATION "${gouge_clap_destination}"
             COMPONENT package EXCLUDE_FROM_ALL USE_SOURCE_PERMISSIONS)
else ()
    install (FILES "$<TARGET_FILE:VornikGouge_CLAP>" DESTINATION "${gouge_clap_destination}"
             COMPONENT package EXCLUDE_FROM_ALL)
endif ()
install (DIRECTORY "${GOUGE_VST3_PRESET_BUILD_DIR}/" DESTINATION "${gouge_presets_destination}"
         COMPONENT package EXCLUDE_FROM_ALL FILES_MATCHING PATTERN "*.vstpreset")
install (FILES "${gouge_packaging_dir}/README.txt" "${PROJECT_SOURCE_DIR}/resources/fonts/OFL-ChakraPetch.txt"
               "${PROJECT_SOURCE_DIR}/resources/fonts/OFL-VT323.txt"
         DESTINATION "${gouge_docs_destination}" COMPONENT package EXCLUDE_FROM_ALL)
install (FILES "${PROJECT_SOURCE_DIR}/LICENSE" RENAME "LICENSE.txt"
         DESTINATION "${gouge_docs_destination}" COMPONENT package EXCLUDE_FROM_ALL)

add_custom_target (gouge_package
    COMMAND "${CMAKE_COMMAND}" "-DCONFIG=$<CONFIG>" -P "${gouge_packaging_dir}/make-packages.cmake"
    COMMENT "Packing ${GOUGE_PACKAGE_BASENAME}"
    VERBATIM)
add_dependencies (gouge_package VornikGouge_VST3 VornikGouge_VST3_Presets VornikGouge_CLAP)
foreach (packaged_target VornikGouge_LV2 VornikGouge_AU gouge_render)
    if (TARGET ${packaged_target})
        add_dependencies (gouge_package ${packaged_target})
    endif ()
endforeach ()
