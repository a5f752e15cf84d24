cmake_minimum_required (VERSION 3.22)
# The lane's DLLs and programs import only Windows' own DLLs: no C or C++ runtime of a compiler (GCC's
# libstdc++, libgcc and winpthread; MSVC's MSVCP, VCRUNTIME and the universal CRT's api-ms-win-crt and
# ucrtbase), which a user's machine may lack. msvcrt.dll, the C runtime MinGW-w64 targets, is a part of
# Windows itself. Run as: cmake -DOBJDUMP=... -DFILES=a;b;c -P check-imports.cmake
set (forbidden "^(libstdc\\+\\+|libgcc|libwinpthread|msvcp|vcruntime|api-ms-win-crt|ucrtbase)")
foreach (file IN LISTS FILES)
    execute_process (COMMAND "${OBJDUMP}" -p "${file}" OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_VARIABLE errors)
    if (NOT result EQUAL 0)
        message (FATAL_ERROR "${OBJDUMP} could not read ${file}: ${errors}")
    endif ()
    string (REGEX MATCHALL "DLL Name: [^\n]+" names "${listing}")
    list (TRANSFORM names REPLACE "DLL Name: " "")
    # A listing that names no KERNEL32 was not read as an import table: the check would pass on nothing.
    string (TOLOWER "${names}" lower_names)
    if (NOT "kernel32.dll" IN_LIST lower_names)
        message (FATAL_ERROR "${file}: no KERNEL32.dll among its imports (${names}): not a Windows image read right")
    endif ()
    foreach (name IN LISTS lower_names)
        if (name MATCHES "${forbidden}")
            message (FATAL_ERROR "${file} imports ${name}, a compiler's runtime DLL that Windows does not have")
        endif ()
    endforeach ()
    message (STATUS "${file}: imports ${names}")
endforeach ()
