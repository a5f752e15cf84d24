#!/usr/bin/env bash
# Runs a Windows program of the MinGW-w64 lane under Debian's wine64, headless, in a private Wine
# prefix: WINEPREFIX when set, else <the build folder>/wine-prefix, the build folder being the
# nearest folder above the program that holds a CMakeCache.txt. The prefix is made on first use
# (wineboot), once even when several programs start together.
#   scripts/wine-run.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail

wine=/usr/lib/wine/wine64
[ -x "$wine" ] || { echo "wine-run: no $wine: run scripts/bootstrap.sh --tests" >&2; exit 127; }
[ $# -ge 1 ] || { echo "usage: $0 PROGRAM.exe [ARGUMENTS...]" >&2; exit 2; }

if [ -z "${WINEPREFIX:-}" ]; then
    dir="$(cd "$(dirname "$1")" && pwd)"
    while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir="$(dirname "$dir")"; done
    [ "$dir" != / ] || dir="$(pwd)"
    export WINEPREFIX="$dir/wine-prefix"
fi
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}" # no Mono or Gecko installer prompts

if [ ! -f "$WINEPREFIX/.gouge-ready" ]; then
    mkdir -p "$WINEPREFIX"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.gouge-ready" ]; then
            "$wine" wineboot -i > "$WINEPREFIX/wineboot.log" 2>&1 || { cat "$WINEPREFIX/wineboot.log" >&2; exit 1; }
            # A bare prefix has none of Windows' fonts: JUCE's default sans-serif (Verdana) and monospaced
            # (Lucida Console) faces are taken from the host's DejaVu fonts (fonts-dejavu-core), as
            # Windows would have them.
            for face in "Verdana=DejaVu Sans" "Lucida Console=DejaVu Sans Mono" "Times New Roman=DejaVu Serif"; do
                "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
                    /v "${face%%=*}" /d "${face#*=}" /f >> "$WINEPREFIX/wineboot.log" 2>&1
            done
            /usr/lib/wine/wineserver -w
            touch "$WINEPREFIX/.gouge-ready"
        fi
    ) 9> "$WINEPREFIX/.lock"
fi

exec "$wine" "$@"
