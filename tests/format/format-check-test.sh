#!/usr/bin/env bash
# scripts/check-format.sh on a small tree of its own: a copy of two of our sources and .clang-format
# passes; the same with one misformatted line planted in a file fails and names that file; the same
# line in a vendored file (third_party/) or a build folder is not ours and passes.
#   bash format-check-test.sh
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
check="$repo/scripts/check-format.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
planted='int  planted ( int a ){return a+1;}'

fresh_tree() { # a tree with our .clang-format and two of our files, as they are in the repository
    rm -rf "$work/tree"
    mkdir -p "$work/tree/source/engine"
    cp "$repo/.clang-format" "$work/tree/"
    cp "$repo/source/engine/StateTextGuard.cpp" "$repo/source/engine/StateTextGuard.h" "$work/tree/source/engine/"
}

expect() { # expect pass|fail CASE [TEXT the output must hold]
    local want="$1" case="$2" text="${3:-}" output status=0
    output="$("$check" "$work/tree" 2>&1)" || status=$?
    if { [ "$want" = pass ] && [ $status -ne 0 ]; } || { [ "$want" = fail ] && [ $status -ne 1 ]; }; then
        echo "FAILED ($case): expected $want, exit status $status:" >&2
        echo "$output" >&2
        failures=$((failures + 1))
    elif [ -n "$text" ] && [[ "$output" != *"$text"* ]]; then
        echo "FAILED ($case): the output does not name $text:" >&2
        echo "$output" >&2
        failures=$((failures + 1))
    fi
}

fresh_tree
expect pass "as in the repository"

fresh_tree
echo "$planted" >> "$work/tree/source/engine/StateTextGuard.cpp"
expect fail "a misformatted line planted" "source/engine/StateTextGuard.cpp"

for folder in third_party/somelib build-asan .cache/juce; do
    fresh_tree
    mkdir -p "$work/tree/$folder"
    echo "$planted" > "$work/tree/$folder/vendored.cpp"
    expect pass "a misformatted file in $folder"
done

[ $failures -eq 0 ] && echo "format check: every case as expected"
exit $((failures > 0))
