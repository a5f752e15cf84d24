#!/bin/sh
# Compiler launcher: ccache with paths taken relative to the source folder and no
# working-directory hash, so separate build folders share cache hits.
CCACHE_BASEDIR="$(cd "$(dirname "$0")/.." && pwd)"
CCACHE_NOHASHDIR=1
export CCACHE_BASEDIR CCACHE_NOHASHDIR
exec ccache "$@"
