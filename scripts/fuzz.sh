#!/usr/bin/env bash
# libFuzzer runs of every target in tests/fuzz/ (the state restore, the tips' settings file), built with
# clang in build-fuzz/ with AddressSanitizer and coverage on all code, JUCE included (the first
# build compiles JUCE again, ten minutes or more on 2 cores).
#   scripts/fuzz.sh            each target for 600 seconds
#   scripts/fuzz.sh 60         each target for 60 seconds
#   scripts/fuzz.sh 600 State  only the targets whose name holds "State"
# The corpus lives in build-fuzz/corpus/<target>/, seeded with real states written by the
# processor itself; crashes, leaks, timeouts and slow inputs land in build-fuzz/findings/.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-600}"
only="${2:-}"
build="$repo/build-fuzz"

"$repo/scripts/bootstrap.sh" --tests

flags="-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer -gline-tables-only"
CC=clang CXX=clang++ cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGOUGE_BUILD_FUZZERS=ON \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address" \
    -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address"

names=()
targets=()
for source in "$repo"/tests/fuzz/*Fuzzer.cpp; do
    name="$(basename "$source" .cpp)"
    [[ "$name" == *"$only"* ]] || continue
    names+=("$name")
    targets+=("gouge_fuzz_${name,,}")
done
cmake --build "$build" -j 2 --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:suppressions=$repo/tests/fuzz/sanitizer-suppressions/asan.supp"
export LSAN_OPTIONS="suppressions=$repo/tests/fuzz/sanitizer-suppressions/lsan.supp"
status=0
for index in "${!targets[@]}"; do
    name="${names[$index]}"
    target="${targets[$index]}"
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    mkdir -p "$corpus" "$findings"
    # Seeds: real inputs the program writes itself, and every input that once failed.
    GOUGE_FUZZ_WRITE_SEEDS="$corpus" "$build/tests/$target" >/dev/null 2>&1 || true
    [ -d "$repo/tests/fuzz/regressions/$name" ] && cp "$repo/tests/fuzz/regressions/$name"/* "$corpus/"

    dictionary=()
    [ -f "$repo/tests/fuzz/$name.dict" ] && dictionary=(-dict="$repo/tests/fuzz/$name.dict")
    echo "fuzz: $target for $seconds s"
    # -timeout: one second is a hang; -max_len: inputs up to 70 000 bytes (beyond the 64 KiB that must restore fast).
    (cd "$findings" && "$build/tests/$target" "$corpus" "${dictionary[@]}" -max_total_time="$seconds" -timeout=1 \
        -max_len=70000 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$findings/") || status=1
done
exit $status
