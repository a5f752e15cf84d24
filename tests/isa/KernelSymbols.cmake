# Fails when an instruction-set object of the engine (BandKernelSse2, BandKernelAvx, BandKernelAvx512)
# exports any symbol but its one entry function. A weak or global symbol there (an inline function
# or a template instantiation it shares with other files) may be the copy the linker keeps for the
# whole plug-in, and a CPU without that instruction set would then die on it.
# The objects may be named as Ninja and Make name them (BandKernelSse2.cpp.o, .cpp.obj) or as the
# Visual Studio generator does (BandKernelSse2.obj). nm lists the symbols (GNU binutils or LLVM's):
# tests/isa/CMakeLists.txt says why MSVC builds do not run this check.
#   cmake -DTOOL=<nm> -DOBJECTS=<objects separated by |> -P KernelSymbols.cmake

if (NOT TOOL)
    message (FATAL_ERROR "No symbol lister: nm (GNU binutils or LLVM) is needed for this check.")
endif ()
string (REPLACE "|" ";" objects "${OBJECTS}")

set (entries Sse2 sse2Functions Avx avxFunctions Avx512 avx512Functions)
set (checked 0)
set (offending "")
foreach (object IN LISTS objects)
    if (NOT object MATCHES "(^|[/\\])BandKernel(Sse2|Avx|Avx512)(\\.cpp)?\\.(o|obj)$")
        continue ()
    endif ()
    list (FIND entries "${CMAKE_MATCH_2}" at)
    math (EXPR at "${at} + 1")
    list (GET entries ${at} entry)

    execute_process (COMMAND "${TOOL}" -C --defined-only --extern-only "${object}" RESULT_VARIABLE rc OUTPUT_VARIABLE listing)
    if (NOT rc EQUAL 0)
        message (FATAL_ERROR "${TOOL} failed on ${object}: ${rc}")
    endif ()

    string (REPLACE "\n" ";" lines "${listing}")
    set (exported "")
    foreach (line IN LISTS lines)
        if (NOT line MATCHES "^[0-9A-Fa-f]* *([A-Za-z]) (.*)$")
            continue ()
        endif ()
        set (name "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
        list (APPEND exported "${name}")
    endforeach ()

    set (found_entry FALSE)
    message ("${object}:")
    foreach (name IN LISTS exported)
        message ("    ${name}")
        if (name MATCHES "^T gouge::kernel::${entry}\\(\\)$")
            set (found_entry TRUE)
        else ()
            list (APPEND offending "${object}: ${name}")
        endif ()
    endforeach ()
    if (NOT found_entry)
        list (APPEND offending "${object}: its entry function ${entry} is not among the symbols listed")
    endif ()
    math (EXPR checked "${checked} + 1")
endforeach ()

if (NOT checked EQUAL 3)
    message (FATAL_ERROR "Expected the three x86 kernel objects, found ${checked} among: ${OBJECTS}")
endif ()
if (offending)
    list (JOIN offending "\n  " report)
    message (FATAL_ERROR "Symbols exported from an instruction-set object besides its entry function:\n  ${report}")
endif ()
message ("Each instruction-set object exports its entry function only.")
