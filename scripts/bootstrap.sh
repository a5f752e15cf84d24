#!/usr/bin/env bash
# One-time (idempotent) set-up of a fresh Debian bookworm machine: system packages
# and the JUCE 8 source tree, unpacked into the ignored .cache/ folder.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="$repo/.cache"
juce_version="8.0.6+ds-2"
juce_dir="$cache/juce"

packages=(
    build-essential pkg-config ninja-build cmake ccache dpkg-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev fonts-dejavu-core
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxrender-dev libxcomposite-dev
    libgl-dev libglu1-mesa-dev
    zlib1g-dev libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev
    xvfb xauth
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    ardour  # Ardour 7 for the Ardour bounce test: headless ardour7-lua and its VST3 scanner
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "bootstrap: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    as_root apt-get update -qq
    as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The JUCE tree: Debian's trixie source package, fetched with a private apt
# configuration so the machine's own sources stay untouched.
if [ ! -f "$juce_dir/.complete" ]; then
    mirror=""
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        mirror=$(awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i !~ /security/) { print $i; exit } }' "$f")
        [ -n "$mirror" ] && break
    done
    if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
        mirror=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^(https?|file):/) { print $i; exit } }' /etc/apt/sources.list)
    fi
    [ -n "$mirror" ] || { echo "bootstrap: no Debian mirror found in the apt sources" >&2; exit 1; }

    apt_dir="$cache/apt"
    rm -rf "$apt_dir" "$cache/juce-src" "$juce_dir"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.list.d" "$cache/juce-src"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror trixie main" > "$apt_dir/sources.list"
    apt_opts=(
        -o "Dir::Etc::sourcelist=$apt_dir/sources.list"
        -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
        -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Cache=$apt_dir/cache"
        -o "APT::Sandbox::User=root"
    )
    apt-get "${apt_opts[@]}" update -qq
    (cd "$cache/juce-src" && apt-get "${apt_opts[@]}" source -qq "juce=$juce_version")
    src=$(find "$cache/juce-src" -maxdepth 1 -mindepth 1 -type d -name 'juce-*' | head -n 1)
    [ -n "$src" ] || { echo "bootstrap: JUCE source did not unpack" >&2; exit 1; }
    mv "$src" "$juce_dir"
    rm -rf "$cache/juce-src" "$apt_dir"
    touch "$juce_dir/.complete"
fi
echo "bootstrap: ready (JUCE in $juce_dir)"
