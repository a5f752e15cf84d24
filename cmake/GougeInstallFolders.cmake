# The folders an install makes, kept for scripts/uninstall.sh, which removes them once they are empty
# and no other folder: before the components plugins and renderer install anything, each folder their
# destinations need that does not exist yet is added to <build>/install_folders.txt. Included before
# the first install rule of those components (the renderer's, in tools/render), as install rules run
# in the order they are declared. Their destinations are known only later: cmake/GougeInstall.cmake
# writes them into <build>/install-destinations-<component>.cmake, read here at install time. A staged
# install (DESTDIR set, as the packages make) is none that scripts/uninstall.sh undoes: nothing is kept.
set (GOUGE_INSTALL_FOLDERS_RECORD "${CMAKE_BINARY_DIR}/install_folders.txt")
foreach (component plugins renderer)
    install (CODE "
        if (\"\$ENV{DESTDIR}\" STREQUAL \"\")
            include (\"${CMAKE_BINARY_DIR}/install-destinations-${component}.cmake\")
            foreach (folder IN LISTS gouge_install_destinations)
                get_filename_component (parent \"\${folder}\" DIRECTORY)
                while (NOT EXISTS \"\${folder}\" AND NOT parent STREQUAL folder)
                    file (APPEND \"${GOUGE_INSTALL_FOLDERS_RECORD}\" \"\${folder}\\n\")
                    set (folder \"\${parent}\")
                    get_filename_component (parent \"\${folder}\" DIRECTORY)
                endwhile ()
            endforeach ()
        endif ()"
        COMPONENT ${component})
endforeach ()
