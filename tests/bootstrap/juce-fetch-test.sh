#!/usr/bin/env bash
# The bootstrap's JUCE step against today's Debian archive (needs the network to it), in a cache
# folder of its own: a wanted version the suite lacks falls back to the newest 8.0.x it has, with
# our patches checked; a version nothing fits, a suite that does not exist and a patch that does not
# apply stop with a message and leave the tree as it was; an unchanged wanted version returns at
# once without the network, a changed one is fetched again.
#   juce-fetch-test.sh <cache folder>   (its downloads and apt lists are kept between runs)
set -uo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cache="${1:?usage: juce-fetch-test.sh <cache folder>}"
mkdir -p "$cache"
rm -rf "$cache/juce" "$cache/out" "$cache/err" "$cache/bad-patches"

passed=0
failed=0
check() { # description, then the command that must succeed
    local what="$1"
    shift
    if "$@"; then
        echo "ok: $what"
        passed=$((passed + 1))
    else
        echo "FAILED: $what"
        echo "--- stdout:"; cat "$cache/out"; echo "--- stderr:"; cat "$cache/err"
        failed=$((failed + 1))
    fi
}
fetch() { # VAR=value... for the step; its output lands in $cache/out and $cache/err
    env GOUGE_JUCE_CACHE="$cache" "$@" "$repo/scripts/fetch-juce.sh" > "$cache/out" 2> "$cache/err"
}
says() { grep -qF -- "$1" "$cache/out"; }
complains() { grep -qF -- "$1" "$cache/err"; }
marker_is() { [ "$(cat "$cache/juce/.complete")" = "$(printf 'wanted=%s\nheld=%s' "$1" "$2")" ]; }
stopped_saying() { [ "$status" -ne 0 ] && complains "$1" && complains "GOUGE_JUCE_DIR" && complains "GOUGE_JUCE_VERSION"; }
succeeded_saying() { [ "$status" -eq 0 ] && says "$1"; }

# (b) A version the suite no longer has: the newest 8.0.x it has, patches checked, reported.
fetch GOUGE_JUCE_VERSION=8.0.6+ds-99
status=$?
picked=$(sed -n 's/.*no longer has JUCE 8\.0\.6+ds-99; taking \([^,]*\), the newest 8\.0\.x it has$/\1/p' "$cache/out")
check "a missing version falls back to an 8.0.x the suite has ($picked)" \
    test "$status" -eq 0 -a -n "$picked" -a "$picked" != 8.0.6+ds-99
check "the fallback is an 8.0.x" grep -qE '^([0-9]+:)?8\.0\.[0-9]+' <<< "$picked"
check "the fallback's patch check is reported" says "our JUCE patches apply to JUCE $picked: $(cd "$repo/cmake/juce-patches" && basename -s .patch -- *.patch | paste -sd ' ')"
check "the marker records the version wanted and the version held" marker_is 8.0.6+ds-99 "$picked"
upstream=$(sed -E 's/^[0-9]+://; s/^([0-9.]+).*/\1/' <<< "$picked")
check "the tree is JUCE $upstream" grep -qE "^project\(JUCE VERSION $upstream\b" "$cache/juce/CMakeLists.txt"
check "the tree is unpacked with Debian's changes" test -d "$cache/juce/debian/patches"

# An unchanged wanted version returns at once: a suite that does not exist is never asked.
fetch GOUGE_JUCE_VERSION=8.0.6+ds-99 GOUGE_JUCE_SUITE=no-such-suite
check "an unchanged wanted version is ready without the network" says "ready (JUCE $picked in $cache/juce)"

# (c) Nothing fits: a version with no series in the suite, a suite that does not exist, a patch that
# does not apply. Each stops with a message and keeps the tree and its marker.
fetch GOUGE_JUCE_VERSION=9.9.9
status=$?
check "no 9.9.x: a non-zero exit, a message with the versions there are and what to do" \
    stopped_saying "has no JUCE 9.9.9 and no other 9.9.x (it has: "
check "no 9.9.x: the tree and its marker stay" marker_is 8.0.6+ds-99 "$picked"

fetch GOUGE_JUCE_VERSION=8.0.6+ds-98 GOUGE_JUCE_SUITE=no-such-suite
status=$?
check "a suite that does not exist: a non-zero exit, a message and what to do" \
    stopped_saying "could not read the source index of Debian's no-such-suite suite"
check "a suite that does not exist: the tree and its marker stay" marker_is 8.0.6+ds-99 "$picked"

mkdir -p "$cache/bad-patches"
cp "$repo"/cmake/juce-patches/*.patch "$cache/bad-patches/"
cat > "$cache/bad-patches/not-in-this-juce.patch" <<'PATCH'
--- a/CMakeLists.txt
+++ b/CMakeLists.txt
@@ -1,3 +1,3 @@
-a line that no JUCE has
-at the top of
-its CMakeLists.txt
+something
+else
+entirely
PATCH
fetch GOUGE_JUCE_VERSION=8.0.6+ds-97 GOUGE_JUCE_PATCHES="$cache/bad-patches"
status=$?
check "a patch that does not apply: a non-zero exit naming it" \
    stopped_saying "our JUCE patches do not apply to JUCE $picked: not-in-this-juce"
check "a patch that does not apply: the tree and its marker stay" marker_is 8.0.6+ds-99 "$picked"

# A change of the wanted version is fetched again: the version the suite has, taken as it is.
fetch GOUGE_JUCE_VERSION="$picked"
status=$?
check "a changed wanted version is fetched again, as it is" \
    succeeded_saying "holds $picked, fetched for 8.0.6+ds-99; fetching for $picked"
check "... without a fallback" test -z "$(grep -F "no longer has" "$cache/out")"
check "its marker records it" marker_is "$picked" "$picked"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
