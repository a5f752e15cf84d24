#!/usr/bin/env python3
"""Compiles the project's own C++ sources syntax-only with clang and LLVM's libc++ (Debian's
libc++-dev), the standard library Apple's toolchain ships, so that a call libc++ lacks (such as
std::from_chars for double, which Apple's libc++ has only from macOS 26) fails here before the macOS
job sees it. Reads the compile commands of a build folder configured with
CMAKE_EXPORT_COMPILE_COMMANDS=ON (the test command's portable build) and checks every file under
source/, tools/, tests/ and benchmarks/; JUCE and third-party files are left out.

  scripts/check-libcxx.py BUILD_DIR [--jobs N]
"""
import argparse
import json
import os
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

OWN_FOLDERS = ("source", "tools", "tests", "benchmarks")
# GCC's options clang does not take; the rest of each command line is kept as the build has it.
GCC_ONLY_PREFIXES = ("-fno-semantic-interposition", "-flto", "-fuse-linker-plugin", "-fno-fat-lto-objects")


def clang_command(entry):
    words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    # The compiler may sit behind a launcher (ccache): the command starts after it.
    while words and not os.path.basename(words[0]).startswith(("g++", "c++", "clang++", "gcc", "cc")):
        words.pop(0)
    kept = []
    skip_next = False
    for word in words[1:]:
        if skip_next:
            skip_next = False
            continue
        if word in ("-o", "-MF", "-MT", "-MQ"):
            skip_next = True
            continue
        if word in ("-c", "-MD", "-MMD") or word.startswith(GCC_ONLY_PREFIXES):
            continue
        kept.append(word)
    return ["clang++", "-stdlib=libc++", "-fsyntax-only", "-Wno-unknown-warning-option", "-Wno-unused-command-line-argument"] + kept


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = parser.parse_args()

    database = os.path.join(args.build_dir, "compile_commands.json")
    if not os.path.isfile(database):
        sys.exit(f"check-libcxx: no {database}: configure that build with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON")
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    own = tuple(os.path.join(repo, folder) + os.sep for folder in OWN_FOLDERS)
    entries = {}
    for entry in json.load(open(database)):
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if path.startswith(own) and path.endswith((".cpp", ".cc", ".cxx")):
            entries.setdefault(path, entry)  # one command a file is enough for its syntax
    if not entries:
        sys.exit(f"check-libcxx: {database} names none of the project's own sources")

    def check(item):
        path, entry = item
        result = subprocess.run(clang_command(entry), cwd=entry["directory"], capture_output=True, text=True)
        return path, result.returncode, result.stderr

    failed = []
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for path, code, errors in pool.map(check, sorted(entries.items())):
            if code != 0:
                failed.append(path)
                print(f"check-libcxx: {os.path.relpath(path, repo)} does not compile with libc++:\n{errors}", file=sys.stderr)
    print(f"check-libcxx: {len(entries) - len(failed)} of {len(entries)} sources compile with clang and libc++")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
