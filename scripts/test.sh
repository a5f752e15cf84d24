#!/usr/bin/env bash
# Sets up the machine if needed (the build's packages and the test tools), builds everything (Release)
# and runs every test,
# the editor tests in a real window on a private Xvfb display. Also builds once with the
# Linux-only test tools off, as Windows and macOS build.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GOUGE_BUILD_DIR:-$repo/build}"

"$repo/scripts/bootstrap.sh" --tests
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGOUGE_BUILD_TESTS=ON
cmake --build "$build"

# The path Windows and macOS take: the same tree with the Linux-only test tools off, configured
# and built here too, so it cannot rot unseen (its tests are a subset of the ones run below).
portable="${GOUGE_PORTABLE_BUILD_DIR:-$repo/build-portable}"
cmake -S "$repo" -B "$portable" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGOUGE_LINUX_TEST_TOOLS=OFF \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
cmake --build "$portable"

# macOS's standard library: the portable tree's own sources compiled syntax-only with clang and
# libc++, which lacks what Apple's lacks (std::from_chars for double among them).
"$repo/scripts/check-libcxx.py" "$portable"

# The Windows lane: the same portable tree cross-built with MinGW-w64 (its static C libraries built
# once from Debian's source packages into .cache/), so every line the Windows job compiles is
# compiled here first. Its tests run under Wine with the Linux tests below.
"$repo/scripts/mingw-libs.sh"
mingw="${GOUGE_MINGW_BUILD_DIR:-$repo/build-mingw}"
wine_tests='^(Windows|Clap|EveryParameter/Clap|HostBlocks/Clap|HostWays/Clap|HostedPlugin|FactoryPresetList|FactoryPresets/|Vst3Presets|KernelGeometry|EngineMemory|CutStage|CpuFeatures|BitIdentity\.|SimdPaths|BandGrid|BandPassDesign|BandEngine|ParameterTable|StateFixture|PreparedProcessor|GuardedRestore|StateTextGuard)'

cmake -S "$repo" -B "$mingw" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGOUGE_LINUX_TEST_TOOLS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-toolchain.cmake" -DGOUGE_LINUX_RENDERER="$build/tools/render/gouge-render"
cmake --build "$mingw"

# One test at a time: `ctest -j2` passes too (the host tests that read the screen run alone), but
# on two cores it saves under a minute, and the runs counted under a CPU hog were serial.
cd "$build"
xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24 -nolisten tcp" \
    ctest --output-on-failure --timeout 600 "$@"

# The Windows programs under Wine (scripts/wine-run.sh), in the lane's own Wine prefix: the DLLs'
# imports, gouge-render.exe against the Linux renderer, the Windows VST3 in JUCE's VST3 host, and the
# engine. GOUGE_WINE_TESTS (a CTest regular expression) names them; DEVELOPERS.md ("The Windows lane")
# says which other test programs do not pass under Wine yet, and why.
cd "$mingw"
xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24 -nolisten tcp" \
    ctest --output-on-failure --timeout 600 -R "${GOUGE_WINE_TESTS:-$wine_tests}" "$@"
