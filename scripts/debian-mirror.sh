#!/usr/bin/env bash
# Prints the Debian archive mirror that this machine's apt sources use: the entry that serves
# Debian's own suites (such as bookworm and bookworm-updates, component main), not the security
# archive and not a third-party repository, whichever file it is in and whatever order the files
# sort in. Reads sources.list and sources.list.d/ (one-line *.list files and deb822 *.sources files)
# under the given folder (default /etc/apt). Exits non-zero when no entry fits.
#
# An entry fits when it is enabled, of type deb or deb-src, lists component main and a suite that is
# not a security suite, and is signed by Debian's archive keyring or by no keyring of its own (a
# third-party repository names its own). Among those, a path ending in /debian, an -updates suite
# and Debian's keyring named outright each count for it; the first of the best wins.
set -euo pipefail

etc="${1:-/etc/apt}"

files=()
[ -f "$etc/sources.list" ] && files+=("$etc/sources.list")
if [ -d "$etc/sources.list.d" ]; then
    while IFS= read -r f; do
        files+=("$f")
    done < <(find "$etc/sources.list.d" -maxdepth 1 -type f \( -name '*.list' -o -name '*.sources' \) | LC_ALL=C sort)
fi

mirror=""
if [ ${#files[@]} -gt 0 ]; then
    mirror=$(awk '
        function consider(types, uris, suites, components, signedBy, enabled,    n, u, i, usable, updates, score, list, s) {
            if (tolower(enabled) == "no" || types !~ /(^|[ \t])deb(-src)?([ \t]|$)/ || components !~ /(^|[ \t])main([ \t]|$)/)
                return
            if (signedBy != "" && signedBy !~ /debian-archive/)
                return
            n = split(suites, list, /[ \t]+/)
            usable = 0; updates = 0
            for (i = 1; i <= n; i++) {
                s = list[i]
                if (s == "" || s ~ /-security$/ || s ~ /\/updates$/ || s ~ /\//)
                    continue
                usable = 1
                if (s ~ /-updates$/)
                    updates = 1
            }
            if (! usable)
                return
            n = split(uris, list, /[ \t]+/)
            for (u = 1; u <= n; u++) {
                if (list[u] !~ /^[a-z+]+:\/\// || list[u] ~ /^cdrom:/)
                    continue
                sub(/\/+$/, "", list[u])
                score = (list[u] ~ /\/debian$/ ? 4 : 0) + (updates ? 2 : 0) + (signedBy != "" ? 1 : 0)
                if (best == "" || score > bestScore) {
                    best = list[u]; bestScore = score
                }
            }
        }
        function trim(text) {
            sub(/^[ \t]+/, "", text); sub(/[ \t]+$/, "", text)
            return text
        }
        function endStanza() {
            if (inStanza)
                consider(field["types"], field["uris"], field["suites"], field["components"], trim(field["signed-by"]), trim(field["enabled"]))
            delete field; inStanza = 0; last = ""
        }
        FNR == 1 { endStanza(); deb822 = FILENAME ~ /\.sources$/ }

        # deb822: stanzas of "Name: value" fields, continued on lines that start with white space.
        deb822 && /^[ \t]*#/ { next }
        deb822 && /^[ \t]*$/ { endStanza(); next }
        deb822 && /^[ \t]/ {
            if (last == "signed-by") field[last] = field[last] " inline-key"
            else if (last != "") field[last] = field[last] " " $0
            next
        }
        deb822 {
            colon = index($0, ":")
            if (colon == 0) next
            last = tolower(substr($0, 1, colon - 1))
            field[last] = substr($0, colon + 1)
            inStanza = 1
            next
        }

        # One-line format: deb [options] uri suite component...
        {
            line = $0
            sub(/#.*/, "", line)
            options = ""
            if (match(line, /\[[^]]*\]/)) {
                options = substr(line, RSTART + 1, RLENGTH - 2)
                line = substr(line, 1, RSTART - 1) " " substr(line, RSTART + RLENGTH)
            }
            n = split(line, word, /[ \t]+/)
            first = (word[1] == "") ? 2 : 1
            if (n < first + 3) next
            signedBy = ""
            if (match(options, /signed-by=[^ \t]+/))
                signedBy = substr(options, RSTART + 10, RLENGTH - 10)
            components = ""
            for (i = first + 3; i <= n; i++) components = components " " word[i]
            consider(word[first], word[first + 1], word[first + 2], components, signedBy, "yes")
        }
        END { endStanza(); print best }
    ' "${files[@]}")
fi

if [ -z "$mirror" ]; then
    echo "debian-mirror: no entry for Debian's own archive (component main, not security, not a third-party repository) in $etc/sources.list or $etc/sources.list.d/" >&2
    exit 1
fi
echo "$mirror"
