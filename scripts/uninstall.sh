#!/usr/bin/env bash
# Removes what `cmake --install` (and so scripts/run.sh) installed: every file listed in
# the build folder's install manifests, the plug-in bundles that held them, and the folders
# the install made (build/install_folders.txt) once they are empty; no other folder.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GOUGE_BUILD_DIR:-$repo/build}"

shopt -s nullglob
manifests=("$build"/install_manifest*.txt)
[ ${#manifests[@]} -gt 0 ] || { echo "uninstall: no install manifest in $build; nothing to remove" >&2; exit 1; }

# A bundle is a folder named <name>.vst3 (.lv2, .component, and .clap on macOS); ~/.vst3 itself,
# which also holds the VST3 presets and other makers' plug-ins, is none.
bundles=$(grep -h -o -E '^.*/[^/]+\.(vst3|lv2|component|clap)/' "${manifests[@]}" | sort -u || true)
# CMake writes the last line of a manifest without a newline.
for manifest in "${manifests[@]}"; do
    while IFS= read -r file || [ -n "$file" ]; do
        [ -n "$file" ] && rm -f -- "$file"
    done < "$manifest"
done
while IFS= read -r bundle; do
    [ -n "$bundle" ] && rm -rf -- "${bundle%/}" && echo "Removed ${bundle%/}"
done <<< "$bundles"
grep -h -v -E '/[^/]+\.(vst3|lv2|component|clap)/' "${manifests[@]}" | sed 's/^/Removed /' || true
rm -f -- "${manifests[@]}"

# The deepest first, so that a folder emptied by removing the one inside it goes too.
folders="$build/install_folders.txt"
if [ -f "$folders" ]; then
    while IFS= read -r folder; do
        [ -n "$folder" ] && [ -d "$folder" ] && rmdir -- "$folder" 2>/dev/null && echo "Removed $folder"
    done < <(sort -u "$folders" | awk '{ print length, $0 }' | sort -rn | cut -d ' ' -f 2-)
    rm -f -- "$folders"
fi
