# The run command builds TARGETS and then installs COMPONENTS from the build folder: every file those
# components install from the build folder must be made by the TARGETS, or a fresh clone's install
# passes silently without it (a build folder where everything was built hides the slip). Read from the
# build's own files, nothing is built: the install script (cmake_install.cmake) says what each
# component copies, Ninja's graph of the TARGETS what they make.
#   cmake -DBUILD_DIR=build -DCONFIG=Release -DCOMPONENTS=plugins,renderer -DTARGETS=gouge_run
#         -DNINJA=ninja -P run-command-builds-what-it-installs.cmake
# (COMPONENTS and TARGETS: lists separated by commas or semicolons)
foreach (variable BUILD_DIR CONFIG COMPONENTS TARGETS NINJA)
    if (NOT DEFINED ${variable})
        message (FATAL_ERROR "${variable} is not set")
    endif ()
endforeach ()
# As given, not resolved: the install script names the build folder's files the way CMake was given it.
get_filename_component (build_dir "${BUILD_DIR}" ABSOLUTE)
string (REPLACE "," ";" COMPONENTS "${COMPONENTS}")
string (REPLACE "," ";" TARGETS "${TARGETS}")

# What a component installs: the install script run with file(INSTALL) only noted down and every
# other file() call of it left out, so that nothing is copied or written (nor stripped: the script
# strips only when asked to, with CMAKE_INSTALL_DO_STRIP).
function (file mode)
    if (NOT mode STREQUAL "INSTALL")
        return ()
    endif ()
    cmake_parse_arguments (PARSE_ARGV 1 install
        "OPTIONAL;USE_SOURCE_PERMISSIONS;NO_SOURCE_PERMISSIONS;FILES_MATCHING;EXCLUDE;MESSAGE_NEVER;MESSAGE_LAZY"
        "DESTINATION;TYPE;RENAME" "FILES;PATTERN;REGEX;PERMISSIONS;FILE_PERMISSIONS;DIRECTORY_PERMISSIONS")
    set_property (GLOBAL APPEND PROPERTY gouge_installed_sources ${install_FILES})
endfunction ()

# Its messages are kept quiet too: the install refuses to run without files this check asks about.
function (message)
    if (NOT reading_install_script)
        _message (${ARGV})
    endif ()
endfunction ()

set (CMAKE_INSTALL_CONFIG_NAME "${CONFIG}")
set (ENV{DESTDIR} "${build_dir}/run-command-check-destdir-never-written")
set (reading_install_script TRUE)
foreach (component IN LISTS COMPONENTS)
    set (CMAKE_INSTALL_COMPONENT "${component}")
    include ("${build_dir}/cmake_install.cmake")
endforeach ()
set (reading_install_script FALSE)
get_property (sources GLOBAL PROPERTY gouge_installed_sources)
list (REMOVE_DUPLICATES sources)
if (NOT sources)
    message (FATAL_ERROR "the components ${COMPONENTS} install nothing: is ${build_dir} configured?")
endif ()

# What the targets make: every file in Ninja's graph of them, as an absolute path.
execute_process (COMMAND "${NINJA}" -C "${build_dir}" -t graph ${TARGETS}
                 OUTPUT_VARIABLE graph RESULT_VARIABLE graph_failed ERROR_VARIABLE graph_errors)
if (graph_failed)
    message (FATAL_ERROR "ninja could not give the graph of ${TARGETS}:\n${graph_errors}")
endif ()
string (REGEX MATCHALL "label=\"[^\"]+\"" labels "${graph}")
set (made "")
foreach (label IN LISTS labels)
    string (REGEX REPLACE "^label=\"(.*)\"$" "\\1" node "${label}")
    if (NOT IS_ABSOLUTE "${node}")
        set (node "${build_dir}/${node}")
    endif ()
    list (APPEND made "${node}")
endforeach ()

# Each installed file or folder of the build folder must be made by the targets, or hold something
# they make (a bundle, the preset folder).
set (unmade "")
foreach (source IN LISTS sources)
    string (REGEX REPLACE "/+$" "" source "${source}")
    string (FIND "${source}/" "${build_dir}/" in_build)
    if (NOT in_build EQUAL 0)
        continue () # a file of the source tree: nothing to build
    endif ()
    set (found FALSE)
    foreach (node IN LISTS made)
        string (FIND "${node}/" "${source}/" at)
        if (at EQUAL 0)
            set (found TRUE)
            break ()
        endif ()
    endforeach ()
    if (NOT found)
        list (APPEND unmade "${source}")
    endif ()
endforeach ()

list (LENGTH sources checked)
list (JOIN TARGETS ", " targets_text)
list (JOIN COMPONENTS ", " components_text)
if (unmade)
    list (JOIN unmade "\n  " unmade_lines)
    message (FATAL_ERROR "The run command builds ${targets_text}, which make nothing of what the install "
                        "components ${components_text} then install from:\n  ${unmade_lines}\n"
                        "Add the target that makes it to the run command's target (cmake/GougeInstall.cmake).")
endif ()
message (STATUS "The run command's targets (${targets_text}) make all ${checked} things the components ${components_text} install")
