#!/usr/bin/env bash
# Removes what `cmake --install` (and so scripts/run.sh) installed: every file listed in
# the build folder's install manifests, and the plug-in bundles that held them.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GOUGE_BUILD_DIR:-$repo/build}"

shopt -s nullglob
manifests=("$build"/install_manifest*.txt)
[ ${#manifests[@]} -gt 0 ] || { echo "uninstall: no install manifest in $build; nothing to remove" >&2; exit 1; }

bundles=$(grep -h -o -E '^.*\.(vst3|lv2|component)/' "${manifests[@]}" | sort -u || true)
# CMake writes the last line of a manifest without a newline.
for manifest in "${manifests[@]}"; do
    while IFS= read -r file || [ -n "$file" ]; do
        [ -n "$file" ] && rm -f -- "$file"
    done < "$manifest"
done
while IFS= read -r bundle; do
    [ -n "$bundle" ] && rm -rf -- "${bundle%/}" && echo "Removed ${bundle%/}"
done <<< "$bundles"
grep -h -v -E '\.(vst3|lv2|component)/' "${manifests[@]}" | sed 's/^/Removed /' || true
rm -f -- "${manifests[@]}"
