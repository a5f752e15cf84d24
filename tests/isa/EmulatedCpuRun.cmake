# Runs the engine tests and a hosted run of the built VST3 bundle under Debian's qemu-user as an older
# CPU, and checks that the engine chose the expected path there and that nothing died on an
# instruction that CPU lacks.
#   cmake -DCPU=<qemu CPU model> -DEXPECTED_PATH=<sse2|avx> -DENGINE_TESTS=<exe> -DHOST_TESTS=<exe>
#         -DCAN_EMULATE=<ON on Linux x86-64> -P EmulatedCpuRun.cmake

if (NOT CAN_EMULATE)
    message ("SKIPPED: qemu-x86_64 runs Linux x86-64 programs only, and this build is not one.")
    return ()
endif ()
find_program (QEMU qemu-x86_64)
if (NOT QEMU)
    message (FATAL_ERROR "qemu-x86_64 is missing: scripts/bootstrap.sh installs Debian's qemu-user.")
endif ()

function (run_emulated label expected_regex)
    execute_process (COMMAND "${QEMU}" -cpu "${CPU}" ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    message ("---- ${label} as ${CPU}\n${out}")
    if (NOT rc STREQUAL "0")
        message (FATAL_ERROR "${label} failed under qemu-x86_64 -cpu ${CPU}: ${rc}\n${err}")
    endif ()
    foreach (regex IN LISTS expected_regex)
        if (NOT out MATCHES "${regex}")
            message (FATAL_ERROR "${label} under qemu-x86_64 -cpu ${CPU}: expected \"${regex}\" in its output")
        endif ()
    endforeach ()
endfunction ()

# The CPU check, the path refusals, and the reference's bits from the constructed engine and from
# every path this CPU has, switched between blocks (the full bit-identity table is too slow emulated).
run_emulated ("engine tests" "the engine runs the ${EXPECTED_PATH} path;\\[  PASSED  \\] 4 tests"
    "${ENGINE_TESTS}" "--gtest_filter=CpuFeatures.ThisCpuAndTheChosenPath:SimdPaths.*:BitIdentity.SwitchingPathsBetweenBlocksKeepsTheBits:BitIdentity.ConstructedEngineWithoutPrepareEqualsReference")

# The bundle loaded from disk as a host does, and audio with a loud sidechain through it.
run_emulated ("hosted VST3" "\\[  PASSED  \\] 1 test"
    "${HOST_TESTS}" "--gtest_filter=HostedPlugin.AcceptsAStereoSidechainAndRefusesAMonoOne")
message ("The engine chose ${EXPECTED_PATH} as ${CPU}; engine tests and the hosted VST3 passed.")
