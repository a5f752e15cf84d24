# The renderer's rooms (tools/render/<room>) each include only the rooms below them, and the plug-in's
# rooms (source/) and other headers as the table in docs/ARCHITECTURE.md says; RenderCommand and main,
# at the top, may include every room. A quoted include outside what its room may include fails.
# Run as: cmake -DRENDERER=<tools/render> -P RendererRoomIncludes.cmake
# With -DPLANT=<room/file> -DSCRATCH=<folder>, a copy of the renderer in SCRATCH gets an include of
# the report room planted in that file first: the check must then fail.
cmake_minimum_required (VERSION 3.25)
if (NOT IS_DIRECTORY "${RENDERER}")
    message (FATAL_ERROR "No renderer at '${RENDERER}'")
endif ()
if (PLANT)
    file (REMOVE_RECURSE "${SCRATCH}/render")
    file (COPY "${RENDERER}/" DESTINATION "${SCRATCH}/render")
    set (RENDERER "${SCRATCH}/render")
    file (APPEND "${RENDERER}/${PLANT}" "#include \"report/CutColumns.h\"\n")
endif ()

# Room: the rooms and other quoted headers its files may include (its own room always).
set (may_base "")
set (may_io "base")
set (may_run "base;io;engine")
set (may_cli "base;engine;display;FactoryPresets.h")
set (may_report "base;run;cli;engine;display;style")
set (may_demo "base;run")
set (rooms base io run cli report demo)

set (faults "")
set (file_count 0)
foreach (room IN LISTS rooms)
    file (GLOB_RECURSE room_files "${RENDERER}/${room}/*.h" "${RENDERER}/${room}/*.cpp")
    if (NOT room_files)
        string (APPEND faults "\n  the room ${room} holds no source files")
    endif ()
    foreach (file IN LISTS room_files)
        math (EXPR file_count "${file_count} + 1")
        file (STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach (line IN LISTS includes)
            string (REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" target "${line}")
            string (REGEX REPLACE "/.*" "" first "${target}")
            if (NOT first STREQUAL room AND NOT first IN_LIST may_${room})
                string (APPEND faults "\n  ${file}: ${line} (the ${room} room may include: ${room};${may_${room}})")
            endif ()
        endforeach ()
    endforeach ()
endforeach ()

file (GLOB stray "${RENDERER}/*.h" "${RENDERER}/*.cpp")
foreach (file IN LISTS stray)
    get_filename_component (name "${file}" NAME)
    if (NOT name MATCHES "^(RenderCommand\\.(h|cpp)|main\\.cpp)$")
        string (APPEND faults "\n  ${file}: outside every room (only RenderCommand and main sit at the top)")
    endif ()
endforeach ()

if (faults)
    message (FATAL_ERROR "The renderer's rooms include what they must not:${faults}")
endif ()
message (STATUS "${file_count} files in the renderer's rooms include only what their rooms may")
