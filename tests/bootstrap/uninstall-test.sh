#!/usr/bin/env bash
# scripts/uninstall.sh on an install of ours made up in a private folder (the manifests and the folder
# record as `cmake --install` writes them): our bundles, presets and renderer go, and so do the
# folders the install made once they are empty; another maker's plug-in, a preset of the user's and
# the folders that were there before stay.
#   bash uninstall-test.sh
set -euo pipefail
uninstall="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/uninstall.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

expect() { # expect gone|kept PATH
    if { [ "$1" = gone ] && [ -e "$2" ]; } || { [ "$1" = kept ] && [ ! -e "$2" ]; }; then
        echo "FAILED ($case): ${2#"$work"/} should be $1" >&2
        failures=$((failures + 1))
    fi
}

# One install and uninstall; $1: "user-preset" when the user saved a preset into our preset folder.
run_case() {
    case="$1"
    local home="$work/$case/home" build="$work/$case/build"
    local presets="$home/.vst3/presets/Vornik/Vornik Gouge"
    # There before: the VST3 folder with another maker's plug-in, and an empty LV2 folder.
    mkdir -p "$build" "$home/.vst3/Other Maker.vst3/Contents" "$home/.lv2"
    touch "$home/.vst3/Other Maker.vst3/Contents/other.so"
    local ours=("$home/.vst3/Vornik Gouge.vst3/Contents/x86_64-linux/Vornik Gouge.so"
                "$presets/Kick Against Bass.vstpreset" "$presets/Gentle Busy Mix.vstpreset"
                "$home/.lv2/Vornik Gouge.lv2/manifest.ttl" "$home/.local/bin/gouge-render")
    for file in "${ours[@]}"; do
        mkdir -p "$(dirname "$file")" && touch "$file"
    done
    # CMake writes a manifest's last line without a newline.
    printf '%s\n%s\n%s\n%s' "${ours[@]:0:4}" > "$build/install_manifest_plugins.txt"
    printf '%s' "${ours[4]}" > "$build/install_manifest_renderer.txt"
    printf '%s\n' "$home/.vst3/presets" "$presets" "$home/.vst3/presets/Vornik" "$home/.local/bin" \
        "$home/.local" > "$build/install_folders.txt"
    [ "$case" = user-preset ] && touch "$presets/My Own.vstpreset"

    GOUGE_BUILD_DIR="$build" bash "$uninstall" > "$work/$case/output.txt"

    for file in "${ours[@]}"; do
        expect gone "$file"
    done
    expect gone "$home/.vst3/Vornik Gouge.vst3"
    expect gone "$home/.lv2/Vornik Gouge.lv2"
    expect gone "$home/.local"
    expect kept "$home/.vst3/Other Maker.vst3/Contents/other.so"
    expect kept "$home/.lv2"
    if [ "$case" = user-preset ]; then
        expect kept "$presets/My Own.vstpreset"
    else
        expect gone "$home/.vst3/presets"
        expect kept "$home/.vst3"
    fi
    expect gone "$build/install_folders.txt"
    expect gone "$build/install_manifest_plugins.txt"
}

run_case plain
run_case user-preset
[ "$failures" -eq 0 ] || exit 1
echo "ok: the uninstall removed ours and the folders it made, and kept everything else"
