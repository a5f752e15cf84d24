#!/usr/bin/env bash
# Fails, naming each file, when .clang-format would change any of the project's C and C++ files.
#   scripts/check-format.sh [folder]     (default: the repository)
# In a git checkout the files git tracks or would track (new files too); elsewhere every such file below the folder.
# Vendored code (third_party/), build folders and the JUCE cache are not ours to format.
# CLANG_FORMAT names the program (default: clang-format, the one the bootstrap installs).
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
clang_format="${CLANG_FORMAT:-clang-format}"
command -v "$clang_format" >/dev/null || { echo "check-format: $clang_format is not installed (scripts/bootstrap.sh installs it)" >&2; exit 2; }
cd "$root"

pattern='\.(c|cc|cpp|cxx|h|hh|hpp|mm)$'
excluded='^(third_party|build[^/]*|\.cache)/'
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard | grep -E "$pattern" | grep -v -E "$excluded" || true)
else
    mapfile -t files < <(find . -type f | sed 's#^\./##' | grep -E "$pattern" | grep -v -E "$excluded" | sort || true)
fi
[ ${#files[@]} -gt 0 ] || { echo "check-format: no C or C++ files under $root" >&2; exit 2; }

drifting=()
for file in "${files[@]}"; do
    "$clang_format" --dry-run --Werror "$file" >/dev/null 2>&1 || drifting+=("$file")
done

if [ ${#drifting[@]} -gt 0 ]; then
    echo "check-format: $("$clang_format" --version | head -n 1) would change ${#drifting[@]} of ${#files[@]} files:" >&2
    printf '  %s\n' "${drifting[@]}" >&2
    echo "Format them with: clang-format -i <file>..." >&2
    exit 1
fi
echo "check-format: ${#files[@]} files as .clang-format has them"
