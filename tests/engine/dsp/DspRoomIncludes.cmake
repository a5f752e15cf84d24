# The DSP room (source/engine/dsp) is plain C++: each of its files may include the standard library,
# the x86 intrinsics and the room's own headers, nothing else (no JUCE, no processor, no other room).
# Run as: cmake -DROOM=<source/engine/dsp> -P DspRoomIncludes.cmake
if (NOT IS_DIRECTORY "${ROOM}")
    message (FATAL_ERROR "No DSP room at '${ROOM}'")
endif ()

file (GLOB_RECURSE room_files "${ROOM}/*.h" "${ROOM}/*.cpp")
list (LENGTH room_files file_count)
if (file_count EQUAL 0)
    message (FATAL_ERROR "The DSP room '${ROOM}' holds no source files")
endif ()

set (faults "")
foreach (file IN LISTS room_files)
    file (STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach (line IN LISTS includes)
        string (REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*" "" target "${line}")
        string (TOLOWER "${target}" lowered)
        if (lowered MATCHES "juce")
            string (APPEND faults "\n  ${file}: ${line} (JUCE)")
        elseif (target MATCHES "^\"" AND NOT target MATCHES "^\"engine/dsp/[A-Za-z0-9_]+\\.h\"")
            string (APPEND faults "\n  ${file}: ${line} (outside the DSP room)")
        elseif (NOT target MATCHES "^[<\"]")
            string (APPEND faults "\n  ${file}: ${line} (an include through a macro)")
        endif ()
    endforeach ()
endforeach ()

if (faults)
    message (FATAL_ERROR "The DSP room includes what it must not:${faults}")
endif ()
message (STATUS "${file_count} files of the DSP room include only the standard library and the room itself")
