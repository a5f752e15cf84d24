#!/usr/bin/env bash
# The Debian mirror the bootstrap reads from a machine's apt sources, for sample sources folders:
# third-party repositories that sort first, security entries, deb822 and one-line files.
set -uo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
expect_mirror() { # name expected-mirror (reads the folder $work/$name)
    local actual
    if actual=$("$repo/scripts/debian-mirror.sh" "$work/$1" 2> "$work/$1.err") && [ "$actual" = "$2" ]; then
        echo "ok: $1"
        passed=$((passed + 1))
    else
        echo "FAILED: $1: expected '$2', got '$actual' ($(cat "$work/$1.err"))"
        failed=$((failed + 1))
    fi
}
expect_none() { # name
    if "$repo/scripts/debian-mirror.sh" "$work/$1" > "$work/$1.out" 2> "$work/$1.err"; then
        echo "FAILED: $1: expected no mirror, got '$(cat "$work/$1.out")'"
        failed=$((failed + 1))
    elif grep -q "no entry for Debian's own archive" "$work/$1.err"; then
        echo "ok: $1"
        passed=$((passed + 1))
    else
        echo "FAILED: $1: no mirror, but the message was '$(cat "$work/$1.err")'"
        failed=$((failed + 1))
    fi
}
sources_file() { # name file (content on stdin)
    mkdir -p "$(dirname "$work/$1/$2")"
    cat > "$work/$1/$2"
}

debian_sources='Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
# a comment between the fields
URIs: http://mirror.example/debian/
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'

# deb822: a third-party repository for the same suite sorts first; the security stanza comes first in its file.
sources_file deb822 sources.list.d/00-vendor.sources <<'SOURCES'
Types: deb
URIs: https://vendor.example/apt
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/vendor-archive-keyring.gpg
SOURCES
sources_file deb822 sources.list.d/debian.sources <<< "$debian_sources"
expect_mirror deb822 http://mirror.example/debian

# One-line sources.list: security first, a third-party line with its own key, a commented-out line.
sources_file one-line sources.list <<'SOURCES'
# deb http://old.example/debian bookworm main
deb http://security.example/debian-security bookworm-security main contrib
deb [arch=amd64 signed-by=/usr/share/keyrings/vendor.gpg] https://vendor.example/debian bookworm main
deb [ arch=amd64 ] http://mirror.example/debian/ bookworm main non-free-firmware
deb http://mirror.example/debian bookworm-updates main
SOURCES
expect_mirror one-line http://mirror.example/debian

# A third-party one-line file that sorts first and names no keyring (its key sits in trusted.gpg.d)
# beside the machine's deb822 file: the Debian archive's own entry wins.
sources_file mixed sources.list.d/000-tools.list <<'SOURCES'
deb https://tools.example/apt bookworm main
SOURCES
sources_file mixed sources.list.d/debian.sources <<< "$debian_sources"
expect_mirror mixed http://mirror.example/debian

# A disabled stanza, and a third-party stanza whose key is written out inline.
sources_file disabled sources.list.d/debian.sources <<'SOURCES'
Types: deb deb-src
URIs: http://disabled.example/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb
URIs: http://inline.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGexample
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb-src
URIs: http://mirror.example/debian
Suites: bookworm
Components: main contrib
SOURCES
expect_mirror disabled http://mirror.example/debian

# Only a security archive and third-party repositories, or nothing at all: no mirror, and a message.
sources_file no-debian sources.list <<'SOURCES'
deb http://security.example/debian-security bookworm-security main
deb [signed-by=/usr/share/keyrings/vendor.gpg] https://vendor.example/debian bookworm main
SOURCES
sources_file no-debian sources.list.d/tools.sources <<'SOURCES'
Types: deb
URIs: https://tools.example/node
Suites: nodistro
Components: main
Signed-By: /usr/share/keyrings/tools.gpg
SOURCES
expect_none no-debian
mkdir -p "$work/empty"
expect_none empty

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
