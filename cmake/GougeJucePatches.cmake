# Our mends to JUCE itself, applied once to the JUCE tree at configure time (each patch is
# applied unless it is already in; a patch that fits neither way stops the configure).
#   vst3-blocks-longer-than-announced: the VST3 wrapper's scratch buffers hold the announced
#   block size only; a host sending a longer block overran them. Such blocks now run in slices.
#   xembed-async-resize-after-delete: the hosting side's XEmbedComponent posts a resize to itself
#   when the embedded window is configured; a window closed before that message arrived was used
#   after its deletion (the stress host crashed). The message now checks its owner still exists.
function (gouge_patch_juce juce_dir)
    find_package (Git REQUIRED)
    # git applies paths relative to the tree itself, not to a repository around it.
    get_filename_component (juce_parent "${juce_dir}" DIRECTORY)
    set (git_apply "${CMAKE_COMMAND}" -E env "GIT_CEILING_DIRECTORIES=${juce_parent}" "${GIT_EXECUTABLE}" apply --ignore-whitespace)
    file (GLOB patches "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/juce-patches/*.patch")
    foreach (patch IN LISTS patches)
        get_filename_component (patch_name "${patch}" NAME_WE)
        execute_process (COMMAND ${git_apply} --reverse --check "${patch}"
            WORKING_DIRECTORY "${juce_dir}" RESULT_VARIABLE already_in OUTPUT_QUIET ERROR_QUIET)
        if (already_in EQUAL 0)
            continue ()
        endif ()
        execute_process (COMMAND ${git_apply} "${patch}"
            WORKING_DIRECTORY "${juce_dir}" RESULT_VARIABLE applied ERROR_VARIABLE apply_errors)
        if (NOT applied EQUAL 0)
            message (FATAL_ERROR "JUCE patch ${patch_name} does not apply to ${juce_dir}:\n${apply_errors}")
        endif ()
        message (STATUS "JUCE patched: ${patch_name}")
    endforeach ()
endfunction ()
