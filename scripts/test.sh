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
cmake -S "$repo" -B "$portable" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGOUGE_LINUX_TEST_TOOLS=OFF
cmake --build "$portable"

# One test at a time: `ctest -j2` passes too (the host tests that read the screen run alone), but
# on two cores it saves under a minute, and the runs counted under a CPU hog were serial.
cd "$build"
xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24 -nolisten tcp" \
    ctest --output-on-failure --timeout 600 "$@"
