#!/usr/bin/env bash
# The JUCE 8 source tree from Debian's source archive (package juce, suite trixie), unpacked into
# <cache>/juce; called by bootstrap.sh. Apt gets a private configuration (its own sources list with
# one deb-src line, its own lists and cache under <cache>/juce-fetch), so the machine's own sources
# stay untouched; the mirror is the Debian archive's entry in the machine's sources.
#
# The wanted version is taken when the suite has it. When a point release has replaced it, the
# newest version of the same major.minor series the suite has is taken instead, if our JUCE patches
# (cmake/juce-patches) apply to it; otherwise the step stops and says what to do. The marker
# <cache>/juce/.complete records the version wanted and the version held, so a change of the wanted
# version is fetched again, and an unchanged one returns at once without the network.
#
# Environment: GOUGE_JUCE_VERSION (the wanted version), GOUGE_JUCE_CACHE (the cache folder, default
# .cache of the repository), GOUGE_JUCE_SUITE (default trixie), GOUGE_JUCE_PATCHES (the patches'
# folder, default cmake/juce-patches).
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
wanted="${GOUGE_JUCE_VERSION:-8.0.6+ds-2}"
cache="${GOUGE_JUCE_CACHE:-$repo/.cache}"
suite="${GOUGE_JUCE_SUITE:-trixie}"
patches="${GOUGE_JUCE_PATCHES:-$repo/cmake/juce-patches}"
juce_dir="$cache/juce"
marker="$juce_dir/.complete"
work="$cache/juce-fetch"

say() { echo "bootstrap: $*"; }
fail() {
    echo "bootstrap: $*" >&2
    exit 1
}
# The major.minor series of a Debian version: 8.0.6+ds-2 -> 8.0
series_of() { sed -E 's/^[0-9]+://; s/^([0-9]+\.[0-9]+).*/\1/' <<< "$1"; }
what_to_do="To go on, either set GOUGE_JUCE_VERSION to a JUCE 8 version the suite has, or build with a
JUCE 8 source tree of your own: GOUGE_JUCE_DIR=/path/to/JUCE scripts/bootstrap.sh skips this step;
then configure with cmake -DGOUGE_JUCE_DIR=/path/to/JUCE."

if [ -f "$marker" ]; then
    marker_wanted=$(sed -n 's/^wanted=//p' "$marker")
    marker_held=$(sed -n 's/^held=//p' "$marker")
    if [ ! -s "$marker" ]; then # an earlier bootstrap's empty marker: it fetched only 8.0.6+ds-2
        marker_wanted="8.0.6+ds-2"
        marker_held="8.0.6+ds-2"
    fi
    if [ "$marker_wanted" = "$wanted" ]; then
        say "ready (JUCE $marker_held in $juce_dir)"
        exit 0
    fi
    say "the JUCE tree holds $marker_held, fetched for $marker_wanted; fetching for $wanted"
fi

mirror=$("$repo/scripts/debian-mirror.sh") || fail "no Debian mirror to fetch JUCE from.
$what_to_do"

apt_dir="$work/apt"
# shellcheck source=scripts/debian-source-apt.sh
source "$repo/scripts/debian-source-apt.sh"
debian_source_apt "$apt_dir" "$mirror" "$suite"
if ! apt-get "${apt_opts[@]}" update -qq > "$work/update.log" 2>&1; then
    cat "$work/update.log" >&2
    fail "could not read the source index of Debian's $suite suite from $mirror.
$what_to_do"
fi

available=$(apt-cache "${apt_opts[@]}" showsrc --only-source juce 2> /dev/null | sed -n 's/^Version: //p' | sort -u)
series=$(series_of "$wanted")
listed=$(paste -sd ' ' <<< "${available:-nothing}")
picked=""
if grep -qxF -- "$wanted" <<< "$available"; then
    picked="$wanted"
else
    for version in $available; do
        if [ "$(series_of "$version")" = "$series" ] \
            && { [ -z "$picked" ] || dpkg --compare-versions "$version" gt "$picked"; }; then
            picked="$version"
        fi
    done
    [ -n "$picked" ] || fail "Debian's $suite suite has no JUCE $wanted and no other $series.x (it has: $listed).
$what_to_do"
    say "Debian's $suite suite no longer has JUCE $wanted; taking $picked, the newest $series.x it has"
fi

# Download (files already here are kept and not fetched again) and unpack apart from the tree in use.
download="$work/source"
unpacked="$work/unpacked"
plain_version="${picked#*:}"
mkdir -p "$download"
find "$download" -maxdepth 1 -type f ! -name "juce_${plain_version%-*}.orig.*" ! -name "juce_${plain_version}.*" -delete
(cd "$download" && apt-get "${apt_opts[@]}" source -qq --download-only "juce=$picked" > /dev/null) \
    || fail "could not download JUCE $picked from $mirror.
$what_to_do"
rm -rf "$unpacked"
dpkg-source --no-check -x "$download/juce_${plain_version}.dsc" "$unpacked" > /dev/null \
    || fail "could not unpack JUCE $picked (dpkg-source)"

# Our patches, checked as cmake/GougeJucePatches.cmake applies them: already in, or applying cleanly.
git_apply() { (cd "$unpacked" && GIT_CEILING_DIRECTORIES="$work" git apply --ignore-whitespace "$@"); }
applying=()
failing=()
for patch in "$patches"/*.patch; do
    [ -f "$patch" ] || continue
    name="$(basename "$patch" .patch)"
    if git_apply --reverse --check "$patch" 2> /dev/null || git_apply --check "$patch" 2> /dev/null; then
        applying+=("$name")
    else
        failing+=("$name")
    fi
done
if [ ${#failing[@]} -gt 0 ]; then
    rm -rf "$unpacked"
    fail "our JUCE patches do not apply to JUCE $picked: ${failing[*]} (checked with git apply --check).
Mend them in $patches for this version. $what_to_do"
fi
say "our JUCE patches apply to JUCE $picked: ${applying[*]:-(none)}"

rm -rf "$juce_dir"
mv "$unpacked" "$juce_dir"
printf 'wanted=%s\nheld=%s\n' "$wanted" "$picked" > "$marker"
say "ready (JUCE $picked in $juce_dir)"
