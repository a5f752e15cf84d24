# Runs KernelSymbols.cmake on sets of objects made from the real kernel objects and checks its verdict:
# the objects as Ninja names them and renamed as the Visual Studio generator names them must pass; a
# set where a kernel's object exports more than its entry function, or where a kernel is missing,
# must fail with the check's own message.
#   cmake -DTOOL=<nm> -DOBJECTS=<kernel objects separated by |> -DFOREIGN_OBJECT=<an object exporting
#         other functions> -DCHECK=<KernelSymbols.cmake> -DWORK=<scratch folder> -P KernelSymbolsNamingTest.cmake

cmake_policy (SET CMP0007 NEW) # the table's empty cells count
string (REPLACE "|" ";" objects "${OBJECTS}")
set (kernels "")
foreach (object IN LISTS objects)
    if (object MATCHES "BandKernel(Sse2|Avx|Avx512)\\.cpp\\.o(bj)?$")
        list (APPEND kernels "${object}")
    endif ()
endforeach ()
list (LENGTH kernels count)
if (NOT count EQUAL 3 OR NOT EXISTS "${FOREIGN_OBJECT}")
    message (FATAL_ERROR "Needs the three x86 kernel objects and a foreign object; got ${OBJECTS} and ${FOREIGN_OBJECT}")
endif ()

# Copies the kernel objects into WORK/<case>, named by <naming> (ninja: X.cpp.o, visual-studio: X.obj);
# <replaced>, when given, is the kernel whose object is swapped for the foreign one ("missing": left out).
function (make_case case naming replaced result)
    set (folder "${WORK}/${case}")
    file (REMOVE_RECURSE "${folder}")
    file (MAKE_DIRECTORY "${folder}")
    set (made "")
    foreach (object IN LISTS kernels)
        get_filename_component (name "${object}" NAME)
        string (REGEX REPLACE "\\.cpp\\.o(bj)?$" "" kernel "${name}")
        set (source "${object}")
        if (kernel STREQUAL "${replaced}")
            if (case MATCHES "missing")
                continue ()
            endif ()
            set (source "${FOREIGN_OBJECT}")
        endif ()
        if (naming STREQUAL "visual-studio")
            set (copy "${folder}/${kernel}.obj")
        else ()
            set (copy "${folder}/${kernel}.cpp.o")
        endif ()
        file (COPY_FILE "${source}" "${copy}")
        list (APPEND made "${copy}")
    endforeach ()
    list (JOIN made "|" made)
    set (${result} "${made}" PARENT_SCOPE)
endfunction ()

# case | naming | kernel replaced | expected: pass, or a part of the check's failure message
set (cases
    "ninja-naming|ninja||pass"
    "visual-studio-naming|visual-studio||pass"
    "visual-studio-foreign-avx|visual-studio|BandKernelAvx|Symbols exported from an instruction-set object besides its entry function"
    "ninja-foreign-sse2|ninja|BandKernelSse2|its entry function sse2Functions is not among the symbols listed"
    "visual-studio-missing-avx512|visual-studio|BandKernelAvx512|Expected the three x86 kernel objects, found 2")
set (failures "")
foreach (row IN LISTS cases)
    string (REPLACE "|" ";" row "${row}")
    list (GET row 0 case)
    list (GET row 1 naming)
    list (GET row 2 replaced)
    list (GET row 3 expected)
    make_case ("${case}" "${naming}" "${replaced}" made)
    execute_process (COMMAND "${CMAKE_COMMAND}" "-DTOOL=${TOOL}" "-DOBJECTS=${made}" -P "${CHECK}"
                     RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set (output "${out}${err}")
    if (expected STREQUAL "pass")
        if (NOT rc EQUAL 0 OR NOT output MATCHES "exports its entry function only")
            list (APPEND failures "${case}: should pass, failed with ${rc}:\n${output}")
        endif ()
    else ()
        string (FIND "${output}" "${expected}" at)
        if (rc EQUAL 0 OR at EQUAL -1)
            list (APPEND failures "${case}: should fail with \"${expected}\", ended ${rc}:\n${output}")
        endif ()
    endif ()
    message ("${case}: ${expected} (exit ${rc})")
endforeach ()
file (REMOVE_RECURSE "${WORK}")
if (failures)
    list (JOIN failures "\n" report)
    message (FATAL_ERROR "${report}")
endif ()
message ("The check reads both namings and refuses a foreign or missing kernel object.")
