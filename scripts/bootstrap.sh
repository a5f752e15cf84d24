#!/usr/bin/env bash
# One-time (idempotent) set-up of a fresh Debian bookworm machine: system packages
# and the JUCE 8 source tree, unpacked into the ignored .cache/ folder (scripts/fetch-juce.sh).
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
    build-essential pkg-config ninja-build cmake ccache dpkg-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev fonts-dejavu-core
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxrender-dev libxcomposite-dev
    libgl-dev libglu1-mesa-dev
    zlib1g-dev libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev
    xvfb xauth
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    git debian-archive-keyring # the JUCE step: our patches checked with git apply, the archive's keys
    liblilv-dev lv2-dev  # the LV2 host tests load the built bundle through lilv
    libsoxr-dev  # gouge-render resamples a sidechain at another rate through libsoxr, streamed
    libcli11-dev  # gouge-render reads its command line through CLI11 (header-only)
    ardour  # Ardour 7 for the Ardour bounce test: headless ardour7-lua and its VST3 scanner
    qemu-user  # the engine and the VST3 run as CPUs without AVX and without AVX-512 (tests/isa)
    shellcheck  # the release workflow's bash steps are checked (tests/workflow)
    python3-yaml  # the workflow check reads the workflow's YAML with PyYAML (tests/workflow)
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# One query for all of them keeps a machine that has everything at well under a second.
installed=" $(dpkg-query -W -f='${Status} ${Package}\n' "${packages[@]}" 2>/dev/null | awk '$3 == "installed" { printf "%s ", $4 }' || true)"
missing=()
for p in "${packages[@]}"; do
    [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "bootstrap: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    as_root apt-get update -qq
    as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The JUCE tree: Debian's source package (scripts/fetch-juce.sh), unless the environment names a
# JUCE 8 tree of one's own (then configure with -DGOUGE_JUCE_DIR set to the same tree).
if [ -n "${GOUGE_JUCE_DIR:-}" ]; then
    [ -f "$GOUGE_JUCE_DIR/CMakeLists.txt" ] || { echo "bootstrap: GOUGE_JUCE_DIR=$GOUGE_JUCE_DIR holds no JUCE tree" >&2; exit 1; }
    echo "bootstrap: ready (JUCE from GOUGE_JUCE_DIR=$GOUGE_JUCE_DIR; configure with -DGOUGE_JUCE_DIR=$GOUGE_JUCE_DIR)"
else
    "$repo/scripts/fetch-juce.sh"
fi
