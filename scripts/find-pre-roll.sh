#!/usr/bin/env bash
# Finds the pre-roll a host runs before an export, by a null test: renders the host's input files with
# gouge-render at every pre-roll from 0 to 31 (only the remainder after dividing by the plug-in's control
# interval of 32 samples changes the result) and compares each render with the host's export.
#   scripts/find-pre-roll.sh HOST_EXPORT MAIN SIDECHAIN [gouge-render settings, e.g. --amount 60]
# HOST_EXPORT: the host's export of the track with Vornik Gouge on it (32-bit float WAV, no dither, no
# normalising); MAIN and SIDECHAIN: that track's input and the sidechain source, as the host played them.
# Prints the pre-roll whose render equals the export, or the closest one with its largest difference.
# Needs sox (Debian: apt install sox); GOUGE_RENDER names another gouge-render than the one on PATH.
set -euo pipefail
usage() { echo "usage: $0 HOST_EXPORT MAIN SIDECHAIN [gouge-render settings]" >&2; exit 2; }
[ $# -ge 3 ] || usage
export_file="$1" main="$2" sidechain="$3"
shift 3
render="${GOUGE_RENDER:-gouge-render}"
command -v sox > /dev/null || { echo "find-pre-roll: needs sox (Debian: apt install sox)" >&2; exit 1; }
command -v "$render" > /dev/null || { echo "find-pre-roll: no $render (install it, or set GOUGE_RENDER)" >&2; exit 1; }
for file in "$export_file" "$main" "$sidechain"; do
    [ -f "$file" ] || { echo "find-pre-roll: no file $file" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
best="" best_difference=""
for pre_roll in $(seq 0 31); do
    "$render" --main "$main" --sidechain "$sidechain" --out "$work/render.wav" --float --quiet --force \
        --pre-roll "$pre_roll" "$@"
    # The largest sample of the export less the render: 0 when they are the same.
    difference="$(sox -m -v 1 "$export_file" -v -1 "$work/render.wav" -n stat 2>&1 |
        sed -n 's/^Maximum amplitude: *//p')"
    [ -n "$difference" ] || { echo "find-pre-roll: sox could not compare the files" >&2; exit 1; }
    if [ -z "$best" ] || awk -v a="$difference" -v b="$best_difference" 'BEGIN { exit !(a < b) }'; then
        best="$pre_roll" best_difference="$difference"
    fi
done
if awk -v a="$best_difference" 'BEGIN { exit !(a == 0) }'; then
    echo "pre-roll $best: the render equals the host's export (use --pre-roll $best, or that plus any multiple of 32)"
else
    echo "no pre-roll nulls; the closest is $best, whose largest difference is $best_difference (full scale 1)"
    echo "(are the settings, the files and the export format the host's own?)"
    exit 1
fi
