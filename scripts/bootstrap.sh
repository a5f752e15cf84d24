#!/usr/bin/env bash
# One-time (idempotent) set-up of a fresh Debian bookworm machine: system packages
# and the JUCE 8 source tree, unpacked into the ignored .cache/ folder (scripts/fetch-juce.sh).
#   scripts/bootstrap.sh               what the run command needs: the build's and the renderer's
#                                      libraries and tools
#   scripts/bootstrap.sh --tests       those and the test tools (the test command, fuzzing, sanitizers)
#   scripts/bootstrap.sh --list run|tests   prints one of the two package lists, one name a line
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The build's and the renderer's packages: all the run command installs.
run_packages=(
    build-essential
    pkg-config
    ninja-build
    cmake
    ccache
    libasound2-dev
    libfreetype-dev
    libfontconfig1-dev
    fonts-dejavu-core
    libx11-dev
    libxext-dev
    libxrandr-dev
    libxinerama-dev
    libxcursor-dev
    libxrender-dev
    libxcomposite-dev
    libgl-dev
    libglu1-mesa-dev
    zlib1g-dev
    libpng-dev
    libjpeg-dev
    libflac-dev
    libvorbis-dev
    libogg-dev
    dpkg-dev  # the JUCE step: dpkg-source unpacks Debian's JUCE source package
    git  # the JUCE step: our patches checked with git apply
    debian-archive-keyring  # the JUCE step: the archive's keys
    libsoxr-dev  # gouge-render resamples a sidechain at another rate through libsoxr, streamed
    libcli11-dev  # gouge-render reads its command line through CLI11 (header-only)
    libsndfile1-dev  # gouge-render reads and writes its audio files through libsndfile
)

# The test tools: only the test command (and the fuzzing and sanitizer scripts) install them.
test_packages=(
    xvfb  # the editor and host tests open real windows on a private X display
    xauth  # xvfb-run's display authority
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    clang  # the libFuzzer targets (scripts/fuzz.sh)
    libclang-rt-14-dev
    liblilv-dev  # the LV2 host tests load the built bundle through lilv
    lv2-dev
    clang-format  # the test command's format check (scripts/check-format.sh)
    ardour  # Ardour 7 for the Ardour bounce test: headless ardour7-lua and its VST3 scanner
    qemu-user  # the engine and the VST3 run as CPUs without AVX and without AVX-512 (tests/isa)
    shellcheck  # the release workflow's bash steps are checked (tests/workflow)
    python3-yaml  # the workflow check reads the workflow's YAML with PyYAML (tests/workflow)
    sox  # the README's pre-roll recipe compares renders with sox (tests/docs)
    parallel  # the README's batch recipe with GNU parallel (tests/docs)
    g++-mingw-w64-x86-64-posix  # the Windows lane: MinGW-w64's GCC (scripts/mingw-libs.sh, cmake/mingw-w64-toolchain.cmake)
    wine64  # the Windows lane's programs run under Wine (scripts/wine-run.sh)
    libwine-dev  # the Windows lane: Direct2D's d2d1_2.h and d2d1_3.h, which MinGW-w64 10 lacks
    libc++-dev  # macOS's standard library: the portable sources compiled with libc++ (scripts/check-libcxx.py)
    libc++abi-dev
)

packages=("${run_packages[@]}")
case "${1:-}" in
    "") ;;
    --tests) packages+=("${test_packages[@]}") ;;
    --list)
        case "${2:-}" in
            run) printf '%s\n' "${run_packages[@]}" ;;
            tests) printf '%s\n' "${test_packages[@]}" ;;
            *) echo "usage: $0 --list run|tests" >&2; exit 2 ;;
        esac
        exit 0 ;;
    *) echo "usage: $0 [--tests | --list run|tests]" >&2; exit 2 ;;
esac

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# One query for all of them keeps a machine that has everything at well under a second.
installed=" $(dpkg-query -W -f='${Status} ${Package}\n' "${packages[@]}" 2>/dev/null | awk '$3 == "installed" { printf "%s ", $4 }' || true)"
missing=()
for p in "${packages[@]}"; do
    [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "bootstrap: installing ${#missing[@]} of ${#packages[@]} packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    as_root apt-get update -qq
    as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
    echo "bootstrap: all ${#packages[@]} packages are installed"
fi

# The JUCE tree: Debian's source package (scripts/fetch-juce.sh), unless the environment names a
# JUCE 8 tree of one's own (then configure with -DGOUGE_JUCE_DIR set to the same tree).
if [ -n "${GOUGE_JUCE_DIR:-}" ]; then
    [ -f "$GOUGE_JUCE_DIR/CMakeLists.txt" ] || { echo "bootstrap: GOUGE_JUCE_DIR=$GOUGE_JUCE_DIR holds no JUCE tree" >&2; exit 1; }
    echo "bootstrap: ready (JUCE from GOUGE_JUCE_DIR=$GOUGE_JUCE_DIR; configure with -DGOUGE_JUCE_DIR=$GOUGE_JUCE_DIR)"
else
    "$repo/scripts/fetch-juce.sh"
fi
