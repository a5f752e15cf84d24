# The plug-ins' default folders on Windows reach the install script in CMake's form: Windows names
# Common Files with backslashes, and a destination written with them into cmake_install.cmake stops
# `cmake --install` ("Invalid character escape '\P'"). Also the other systems' folders, from HOME.
#   cmake -DWORK=<scratch folder> -P windows-install-folders-test.cmake
cmake_minimum_required (VERSION 3.22)
include ("${CMAKE_CURRENT_LIST_DIR}/check.cmake")
include ("${CMAKE_CURRENT_LIST_DIR}/../../cmake/GougeInstall.cmake")
file (REMOVE_RECURSE "${WORK}")
file (MAKE_DIRECTORY "${WORK}")

# True when a script holding this destination as cmake_install.cmake holds it, in a quoted argument,
# reads it back unchanged (an escape in it is an error from CMake 2.6 on, policy CMP0010).
function (reads_back_as_destination folder result_var)
    file (WRITE "${WORK}/install-script.cmake" "cmake_minimum_required (VERSION 3.22)\n"
                "set (destination \"${folder}\")\n" "message (\"\${destination}\")\n")
    execute_process (COMMAND "${CMAKE_COMMAND}" -P "${WORK}/install-script.cmake" RESULT_VARIABLE status
                     ERROR_VARIABLE read_back ERROR_STRIP_TRAILING_WHITESPACE)
    if (status EQUAL 0 AND read_back STREQUAL folder)
        set (${result_var} TRUE PARENT_SCOPE)
    else ()
        set (${result_var} FALSE PARENT_SCOPE)
    endif ()
endfunction ()

set (ENV{CommonProgramFiles} "C:\\Program Files\\Common Files")
set (ENV{USERPROFILE} "C:\\Users\\runner admin")
set (ENV{HOME} "/home/someone")

# The fixture shows the fault: Windows' own spelling does not parse in an install script.
reads_back_as_destination ("$ENV{CommonProgramFiles}/VST3" raw_reads_back)
check ("Windows' own spelling of Common Files stops an install script" NOT raw_reads_back)

gouge_default_install_dirs (Windows windows)
check ("the VST3 folder is Common Files/VST3 in CMake's form (${windows_vst3_dir})"
       windows_vst3_dir STREQUAL "C:/Program Files/Common Files/VST3")
check ("the CLAP folder is Common Files/CLAP in CMake's form (${windows_clap_dir})"
       windows_clap_dir STREQUAL "C:/Program Files/Common Files/CLAP")
check ("the preset folder is Documents/VST3 Presets in the profile (${windows_vst3_preset_dir})"
       windows_vst3_preset_dir STREQUAL "C:/Users/runner admin/Documents/VST3 Presets")
foreach (folder IN ITEMS "${windows_vst3_dir}" "${windows_clap_dir}" "${windows_vst3_preset_dir}/Vornik/Vornik Gouge")
    reads_back_as_destination ("${folder}" reads_back)
    check ("an install script reads ${folder} back as its destination" reads_back)
endforeach ()

gouge_default_install_dirs (Darwin mac)
check ("macOS: the AU goes to the user's Components folder (${mac_au_dir})"
       mac_au_dir STREQUAL "/home/someone/Library/Audio/Plug-Ins/Components")
check ("macOS: the CLAP goes to the user's CLAP folder (${mac_clap_dir})"
       mac_clap_dir STREQUAL "/home/someone/Library/Audio/Plug-Ins/CLAP")
gouge_default_install_dirs (Linux linux)
check ("Linux: the LV2 goes to ~/.lv2 (${linux_lv2_dir})" linux_lv2_dir STREQUAL "/home/someone/.lv2")
check ("Linux: the presets go to ~/.vst3/presets (${linux_vst3_preset_dir})"
       linux_vst3_preset_dir STREQUAL "/home/someone/.vst3/presets")
