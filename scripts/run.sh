#!/usr/bin/env bash
# Sets up the machine if needed, builds the plug-in in Release and installs its
# VST3 and LV2 bundles into the user's plug-in folders (~/.vst3, ~/.lv2).
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GOUGE_BUILD_DIR:-$repo/build}"

"$repo/scripts/bootstrap.sh"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target VornikGouge_VST3 VornikGouge_LV2 VornikGouge_Standalone

artefacts="$build/VornikGouge_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Vornik Gouge.vst3" "$HOME/.lv2/Vornik Gouge.lv2"
cp -R "$artefacts/VST3/Vornik Gouge.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Vornik Gouge.lv2" "$HOME/.lv2/"
echo "Installed: $HOME/.vst3/Vornik Gouge.vst3, $HOME/.lv2/Vornik Gouge.lv2"
echo "Standalone: $artefacts/Standalone/Vornik Gouge"
