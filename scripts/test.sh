#!/usr/bin/env bash
# Sets up the machine if needed, builds everything (Release) and runs every test,
# the editor tests in a real window on a private Xvfb display.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GOUGE_BUILD_DIR:-$repo/build}"

"$repo/scripts/bootstrap.sh"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build"
cd "$build"
xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24 -nolisten tcp" \
    ctest --output-on-failure --timeout 600 "$@"
