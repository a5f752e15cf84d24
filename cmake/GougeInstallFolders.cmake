# The folders an install makes, kept for scripts/uninstall.sh, which removes them once they are empty
# and no other folder: before the components plugins and renderer install anything, each folder their
# destinations need that does not exist yet is added to <build>/install_folders.txt. Included before
# the first install rule of those components (the renderer's, in tools/render), as install rules run
# in the order they are declared. Their destinations are known only later: cmake/GougeInstall.cmake
# writes them into <build>/install-destinations-<component>.cmake, read here at install time.
set (GOUGE_INSTALL_FOLDERS_RECORD "${CMAKE_BINARY_DIR}/install_folders.txt")
foreach (component plugins renderer)
    install (CODE "
        include (\"${CMAKE_BINARY_DIR}/install-destinations-${component}.cmake\")
        foreach (folder IN LISTS gouge_install_destinations)
            set (folder \"\$ENV{DESTDIR}\${folder}\")
            while (NOT EXISTS \"\${folder}\")
                file (APPEND \"${GOUGE_INSTALL_FOLDERS_RECORD}\" \"\${folder}\\n\")
                get_filename_component (folder \"\${folder}\" DIRECTORY)
            endwhile ()
        endforeach ()"
        COMPONENT ${component})
endforeach ()
