#!/usr/bin/env bash
# The run command installs no test tool: apt works out, as for a fresh machine with nothing installed
# (an empty dpkg status), every package that the bootstrap's run list brings in with its dependencies,
# and none of them may be on the bootstrap's test list. The run list itself may name none of them, and
# the two lists hold no package twice. Skipped (exit 77) where apt has no package lists to read.
#   bash run-packages-test.sh
set -euo pipefail
bootstrap="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/bootstrap.sh"
mapfile -t run < <("$bootstrap" --list run)
mapfile -t tests < <("$bootstrap" --list tests)
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

if [ ${#run[@]} -eq 0 ] || [ ${#tests[@]} -eq 0 ]; then echo "FAILED: an empty package list" >&2; exit 1; fi
duplicates="$(printf '%s\n' "${run[@]}" "${tests[@]}" | sort | uniq -d)"
[ -z "$duplicates" ] || fail "listed twice: $duplicates"

if ! apt-cache show cmake > /dev/null 2>&1; then
    echo "SKIPPED: apt has no package lists here (apt-get update first)"
    exit 77
fi

# What apt would install on a machine that has nothing: the run list's whole closure.
simulation="$(apt-get -s -o Dir::State::status=/dev/null --no-install-recommends install "${run[@]}" 2>&1)" ||
    { echo "$simulation" >&2; echo "FAILED: apt cannot install the run list" >&2; exit 1; }
installed="$(sed -n 's/^Inst \([^ ]*\) .*/\1/p' <<< "$simulation" | sed 's/:.*//' | sort -u)"
count="$(wc -l <<< "$installed")"
[ "$count" -ge "${#run[@]}" ] || fail "apt would install $count packages, fewer than the run list's ${#run[@]}"
for package in "${tests[@]}"; do
    grep -qxF "$package" <<< "$installed" && fail "the run command would install the test tool $package"
done
[ "$failures" -eq 0 ] || exit 1
echo "ok: the run command's $count packages (the run list's ${#run[@]} and their dependencies) hold none of the ${#tests[@]} test tools"
