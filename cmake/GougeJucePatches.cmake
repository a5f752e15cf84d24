# Our mends to JUCE itself, applied once to the JUCE tree at configure time (each patch is
# applied unless it is already in; a patch that fits neither way stops the configure).
#   checked-state-restore: setStateInformation cannot refuse a state, so the wrappers told hosts
#   that any state loaded and read a host's stream whole first. CheckedStateRestore, which a
#   processor implements beside AudioProcessor, gives a wrapper the largest state to read and
#   whether a state was taken; the wrappers' state patches use it.
#   lv2-no-allocation-when-blocks-grow: the LV2 wrapper kept its scratch buffer's content when
#   resizing it to each block, which reallocates whenever a block is longer than the one before
#   (run() allocated on the audio thread); it is now resized within its prepared size.
#   lv2-port-names-and-sidechain: the LV2 manifest named audio ports "Audio In 1"... and marked no
#   sidechain, so hosts took the sidechain for main inputs. Ports are now named after bus and
#   channel ("Input L", symbol input_l) and input buses after the main one carry lv2:isSideChain
#   (their group pg:sideChainOf the main input group).
#   lv2-refuse-unusable-host-options: a sample rate that is not positive or above 10 MHz (NaN and
#   infinities among them) or a maximum block length of no samples or more than 2^20 was prepared
#   for anyway (a huge one cast past an int); such offers are now refused at instantiate.
#   lv2-restore-wins-and-is-reported: a parameter change the host queued before a restore reached
#   the LV2 wrapper in the run after it and undid the restored value, and a parameter the restore
#   left where the plug-in had it was not reported, though the host believed its queued value
#   (hosts learn patch-property values only from the plug-in's patch:Set output). The first run
#   after a restore now drops the patch:Set messages in its input, as queued before the restore,
#   and reports every parameter.
#   lv2-state-restore-can-fail: the LV2 wrapper reported every stored state as loaded (truncated,
#   garbage, another plug-in's, empty) and decoded a value of any length, allocating whatever size
#   its text claimed (a claim of -1 threw bad_alloc into the host). For a CheckedStateRestore
#   processor a value longer than its largest state, with a claim past it, or one it refuses now
#   changes nothing and returns LV2_STATE_ERR_UNKNOWN; so does a program preset naming a program it
#   lacks.
#   lv2-unconnected-ports: the LV2 wrapper copied from and wrote to ports the host left unconnected
#   (null), which crashed in run(). Unconnected inputs read as silence, unconnected outputs and
#   atom output are not written, and wholly unconnected trailing buses after the main input reach
#   the processor without channels (no sidechain rather than a silent one).
#   lv2-values-on-patch-get: the LV2 wrapper ignored patch:Get, with which a host asks for the values
#   of the plug-in's properties (Ardour does when it sets up its controls for them); as it reports a
#   value only when it changes, a host that asked before anything changed showed its own defaults.
#   A patch:Get for the plug-in is now answered in the same run with patch:Set of the parameter it
#   names, or of every parameter when it names none.
#   lv2-values-outside-the-range-ignored: a patch:Set value of +/-inf or far outside the property's
#   advertised range was clamped to the range's end, moving the parameter there; it is now ignored
#   (the parameter keeps its value), and one within a rounding error of the range is still taken.
#   parameters-keep-their-last-finite-value: a float or bool parameter stored NaN (and a host's
#   infinity) as it came, so the audio went NaN for good and the state saved value="nan"; such a
#   value is now ignored and no listener is told of it, for every format at once.
#   vst3-blocks-longer-than-announced: the VST3 wrapper's scratch buffers hold the announced
#   block size only; a host sending a longer block overran them. Such blocks now run in slices.
#   vst3-refuse-unusable-host-input: the VST3 wrapper's controller stored a NaN or infinite
#   parameter value (getParamNormalized handed it back) and read "nan" or "inf" as a value;
#   setupProcessing prepared any sample rate and block size (a huge one threw out of the plug-in);
#   process() crashed on a missing bus list and ran a block whose active bus lacked its channels
#   on silence. Such values are now ignored, such texts refused, a rate that is not finite, not
#   above 0 or above 10 MHz and a block size outside 1..2^20 refused with nothing prepared, and
#   such blocks refused unprocessed with the outputs the host gave left silent.
#   vst3-state-loads-or-is-refused: the VST3 wrapper's setState said every state loaded, read a
#   host's stream whole (an endless one until memory ran out), allocated any size a stream
#   reported, and trusted the length in its private-data tail (out-of-bounds reads). For a
#   CheckedStateRestore processor it now reads at most its largest state (one block more from a
#   stream of unknown size), returns kResultFalse for a state refused or too long with nothing
#   changed, and checks the tail's length; a stream read in several parts is kept whole.
#   xembed-async-resize-after-delete: the hosting side's XEmbedComponent posts a resize to itself
#   when the embedded window is configured; a window closed before that message arrived was used
#   after its deletion (the stress host crashed). The message now checks its owner still exists.
# The MinGW-w64 build (the test command's Windows lane) also takes the patches of juce-mingw-patches,
# which its own README.md lists; the MSVC build never sees them.

# The patch files for this build, in the order they apply.
function (gouge_juce_patch_files out_var)
    set (folders juce-patches)
    if (MINGW OR GOUGE_JUCE_MINGW_PATCHES)
        list (APPEND folders juce-mingw-patches)
    endif ()
    set (patches "")
    foreach (folder IN LISTS folders)
        file (GLOB folder_patches "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${folder}/*.patch")
        list (APPEND patches ${folder_patches})
    endforeach ()
    set (${out_var} "${patches}" PARENT_SCOPE)
endfunction ()

function (gouge_patch_juce juce_dir)
    find_package (Git REQUIRED)
    # git applies paths relative to the tree itself, not to a repository around it.
    get_filename_component (juce_parent "${juce_dir}" DIRECTORY)
    set (git_apply "${CMAKE_COMMAND}" -E env "GIT_CEILING_DIRECTORIES=${juce_parent}" "${GIT_EXECUTABLE}" apply --ignore-whitespace)
    gouge_juce_patch_files (patches)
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

# What a patched copy is made from: the source tree's path, each file's name, size and time (its
# version control folder left out), and each patch's content. Reading it takes a fraction of a second.
function (gouge_juce_copy_fingerprint source_dir out_var)
    set (listing "source ${source_dir}\n")
    file (GLOB entries LIST_DIRECTORIES true RELATIVE "${source_dir}" "${source_dir}/*")
    list (REMOVE_ITEM entries .git)
    foreach (entry IN LISTS entries)
        set (files "${entry}")
        if (IS_DIRECTORY "${source_dir}/${entry}")
            file (GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${source_dir}" "${source_dir}/${entry}/*")
        endif ()
        foreach (file IN LISTS files)
            file (TIMESTAMP "${source_dir}/${file}" modified "%s" UTC)
            file (SIZE "${source_dir}/${file}" size)
            string (APPEND listing "${file} ${size} ${modified}\n")
        endforeach ()
    endforeach ()
    # A patch added, removed or changed configures again (and so makes a new copy).
    gouge_juce_patch_files (patches)
    if (NOT CMAKE_SCRIPT_MODE_FILE)
        file (GLOB any_patch CONFIGURE_DEPENDS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/juce-patches/*.patch"
              "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/juce-mingw-patches/*.patch")
        set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches})
    endif ()
    foreach (patch IN LISTS patches)
        file (SHA256 "${patch}" patch_hash)
        string (APPEND listing "patch ${patch} ${patch_hash}\n")
    endforeach ()
    string (SHA256 fingerprint "${listing}")
    set (${out_var} "${fingerprint}" PARENT_SCOPE)
endfunction ()

# Makes copy_dir a patched copy of the JUCE tree in source_dir (the tree we were given: .cache/juce
# from the bootstrap, a JUCE checkout of one's own, or the one FetchContent brings), which is only
# read: the patches go into the copy alone (gouge_patch_juce). The copy is made again when the tree or the patch set changes (copy_dir.stamp records what it was made from); the
# copy keeps the files' times, so a new copy recompiles only what the patches touch.
function (gouge_patched_juce_copy source_dir copy_dir)
    gouge_juce_copy_fingerprint ("${source_dir}" fingerprint)
    set (stamp "${copy_dir}.stamp")
    if (EXISTS "${stamp}" AND EXISTS "${copy_dir}/CMakeLists.txt")
        file (READ "${stamp}" made_from)
        if (made_from STREQUAL fingerprint)
            return ()
        endif ()
    endif ()
    message (STATUS "JUCE copied for patching: ${source_dir} -> ${copy_dir}")
    file (REMOVE "${stamp}")
    file (REMOVE_RECURSE "${copy_dir}")
    file (COPY "${source_dir}/" DESTINATION "${copy_dir}" PATTERN ".git" EXCLUDE)
    gouge_patch_juce ("${copy_dir}")
    file (WRITE "${stamp}" "${fingerprint}")
endfunction ()

# JUCE configures its helper tool (juceaide) in <JUCE's build folder>/tools from the tree it was
# added from. A build folder configured from another tree (the one we were given, before we patched
# a copy) keeps that configuration, which CMake refuses to reuse: it is dropped and made again.
function (gouge_drop_juce_tools_of_another_tree juce_binary_dir juce_dir)
    set (tools_cache "${juce_binary_dir}/tools/CMakeCache.txt")
    if (NOT EXISTS "${tools_cache}")
        return ()
    endif ()
    file (STRINGS "${tools_cache}" home REGEX "^CMAKE_HOME_DIRECTORY:INTERNAL=")
    if (NOT home STREQUAL "CMAKE_HOME_DIRECTORY:INTERNAL=${juce_dir}")
        file (REMOVE_RECURSE "${juce_binary_dir}/tools")
    endif ()
endfunction ()
