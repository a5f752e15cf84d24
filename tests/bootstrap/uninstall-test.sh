#!/usr/bin/env bash
# Both uninstalls take only what their install put there, in a private, empty HOME:
# - scripts/uninstall.sh, on an install of ours made up in a private folder (the manifests and the
#   folder record as `cmake --install` writes them): our bundles, presets and renderer go, and so do
#   the folders the install made once they are empty;
# - the Linux package's `install.sh --uninstall`, after its own `install.sh` from the real package
#   tarball: the bundles, the renderer and the factory presets by name go, and our preset folders
#   once they are empty; the shared plug-in folders stay.
# Either way another maker's plug-in stays, and a preset the user saved into our preset folder
# ("My Bass Mix.vstpreset") stays with the folders that hold it.
#   bash uninstall-test.sh PACKAGE_TARBALL
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
package="${1:?the Linux package tarball (build/packages/VornikGouge-<version>-linux-x86_64.tar.gz)}"
[ -f "$package" ] || { echo "no package at $package" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

expect() { # expect gone|kept PATH
    if { [ "$1" = gone ] && [ -e "$2" ]; } || { [ "$1" = kept ] && [ ! -e "$2" ]; }; then
        echo "FAILED ($case): ${2#"$work"/} should be $1" >&2
        failures=$((failures + 1))
    fi
}

# scripts/uninstall.sh's input: our files made up where the install puts them, and its records.
install_made_up() {
    local build="$work/$case/build"
    mkdir -p "$build"
    for file in "${ours[@]}"; do
        mkdir -p "$(dirname "$file")" && printf 'ours\n' > "$file"
    done
    # CMake writes a manifest's last line without a newline.
    printf '%s\n' "${ours[@]}" | grep -v gouge-render | head -c -1 > "$build/install_manifest_plugins.txt"
    printf '%s' "$home/.local/bin/gouge-render" > "$build/install_manifest_renderer.txt"
    printf '%s\n' "$home/.vst3/presets" "$presets" "$home/.vst3/presets/Vornik" "$home/.local/bin" \
        "$home/.local" > "$build/install_folders.txt"
}
uninstall_made_up() {
    GOUGE_BUILD_DIR="$work/$case/build" bash "$repo/scripts/uninstall.sh"
    expect gone "$work/$case/build/install_folders.txt"
    expect gone "$work/$case/build/install_manifest_plugins.txt"
}

install_package() {
    mkdir -p "$work/$case/package"
    tar -xzf "$package" -C "$work/$case/package"
    unpacked="$(find "$work/$case/package" -mindepth 1 -maxdepth 1 -type d)"
    HOME="$home" sh "$unpacked/install.sh"
    # What the install must have left: the bundles, the renderer and every factory preset.
    for file in "${ours[@]}"; do
        expect kept "$file"
    done
    for preset in "$unpacked/vst3-presets/"*.vstpreset; do
        expect kept "$presets/$(basename "$preset")"
    done
}
uninstall_package() {
    HOME="$home" sh "$unpacked/install.sh" --uninstall
    for preset in "$unpacked/vst3-presets/"*.vstpreset; do
        expect gone "$presets/$(basename "$preset")"
    done
}

# uninstaller | the user saved a preset of their own into our preset folder
cases=(
    "script|no"
    "script|yes"
    "package|no"
    "package|yes"
)
for row in "${cases[@]}"; do
    IFS='|' read -r kind user_preset <<< "$row"
    case="$kind-$user_preset"
    home="$work/$case/home"
    presets="$home/.vst3/presets/Vornik/Vornik Gouge"
    ours=("$home/.vst3/Vornik Gouge.vst3/Contents/x86_64-linux/Vornik Gouge.so"
          "$presets/Kick Against Bass.vstpreset" "$presets/Gentle Busy Mix.vstpreset"
          "$home/.lv2/Vornik Gouge.lv2/manifest.ttl" "$home/.local/bin/gouge-render")
    # There before: the VST3 folder with another maker's plug-in, and an empty LV2 folder.
    mkdir -p "$home/.vst3/Other Maker.vst3/Contents" "$home/.lv2"
    printf 'theirs\n' > "$home/.vst3/Other Maker.vst3/Contents/other.so"

    "install_$( [ "$kind" = script ] && echo made_up || echo package )"
    [ "$user_preset" = yes ] && printf 'mine\n' > "$presets/My Bass Mix.vstpreset"
    "uninstall_$( [ "$kind" = script ] && echo made_up || echo package )" > "$work/$case/output.txt"

    for file in "${ours[@]}"; do
        expect gone "$file"
    done
    expect gone "$home/.vst3/Vornik Gouge.vst3"
    expect gone "$home/.lv2/Vornik Gouge.lv2"
    expect kept "$home/.vst3/Other Maker.vst3/Contents/other.so"
    expect kept "$home/.lv2"
    expect kept "$home/.vst3"
    if [ "$user_preset" = yes ]; then
        expect kept "$presets/My Bass Mix.vstpreset"
    else
        expect gone "$home/.vst3/presets/Vornik"
    fi
    if [ "$kind" = script ]; then
        # The folders the made-up install recorded as made go once empty.
        expect gone "$home/.local"
        [ "$user_preset" = no ] && expect gone "$home/.vst3/presets"
    else
        # The package's install made the shared folders without a record; they stay.
        expect kept "$home/.local/bin"
        expect kept "$home/.vst3/presets"
    fi
done
[ "$failures" -eq 0 ] || exit 1
echo "ok: both uninstalls removed ours, kept the user's preset and the other maker's plug-in"
