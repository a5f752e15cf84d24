#!/usr/bin/env bash
# The one run command: sets up the machine if needed, builds the plug-in, its VST3 presets
# and the renderer in Release (the target gouge_run, cmake/GougeInstall.cmake), installs the
# VST3 and LV2 bundles and the CLAP into the user's plug-in folders (~/.vst3, ~/.lv2, ~/.clap), the VST3 presets
# into ~/.vst3/presets and gouge-render into ~/.local/bin, then runs the demo into build/demo.
# scripts/uninstall.sh removes what this installed.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GOUGE_BUILD_DIR:-$repo/build}"
prefix="${GOUGE_INSTALL_PREFIX:-$HOME/.local}"
demo="$build/demo"

# The build's and the renderer's packages only; the tests are not configured (scripts/test.sh turns
# them on again in the same build folder).
"$repo/scripts/bootstrap.sh"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGOUGE_BUILD_TESTS=OFF
cmake --build "$build" --target gouge_run

cmake --install "$build" --component plugins
cmake --install "$build" --component renderer --prefix "$prefix"

"$prefix/bin/gouge-render" --demo "$demo" --force

echo
echo "Installed: $(grep -h -o -E '^.*/[^/]+\.(vst3|lv2|clap)(/|$)' "$build"/install_manifest_plugins.txt | sort -u | sed 's#/$##' | paste -sd ',' | sed 's/,/, /g')"
echo "Presets:   $(grep -h -E '\.vstpreset$' "$build"/install_manifest_plugins.txt | xargs -d '\n' -n 1 dirname | sort -u | paste -sd ',' | sed 's/,/, /g') (VST3)"
echo "Renderer:  $prefix/bin/gouge-render (gouge-render --help)"
# A folder added to PATH by the login profile only once it exists is not on this shell's PATH yet.
case ":$PATH:" in
    *":$prefix/bin:"*) ;;
    *) echo "           $prefix/bin is not on your PATH: run 'export PATH=\"$prefix/bin:\$PATH\"' (or log in again) to call gouge-render by name" ;;
esac
echo "Demo:      $demo (editor.png, cut-map.png, bass.wav, kick.wav, bass-ducked.wav)"
echo "Standalone: $build/VornikGouge_artefacts/Release/Standalone/Vornik Gouge"
