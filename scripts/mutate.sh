#!/usr/bin/env bash
# SPDX-License-Identifier: AGPL-3.0-or-later
#
# The mutation check: plants one plausible one-line bug at a time in a scratch copy of the working
# tree, rebuilds the test programs that should notice it, runs them, and prints a table of which
# bugs the tests catch and which survive. It is slow (a build and a test run per bug), so it is not
# part of the test command; run it after a change to the tests or to the code they guard:
#
#   nice scripts/mutate.sh [SCRATCH_DIR]
#
# The scratch copy (default: a fresh folder under /tmp) holds the working tree as it is, committed or
# not, and shares the JUCE tree of .cache; ccache makes its first build cheap after a build of the
# real tree. A bug whose line is no longer in the code is reported as "not applicable": update the
# list below when the code moves. Tests a bug leaves skipped are counted, so a kernel path this CPU
# cannot run reads as "survived, N skipped" and never as caught.
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
scratch="${1:-$(mktemp -d /tmp/gouge-mutate.XXXXXX)}"
build="$scratch/build"
log="$scratch/mutate-logs"

# Each bug: a name | the file | the exact text of its line (a unique substring) | what it becomes |
# the test programs that should catch it, in the order they are tried.
mutations=(
    "cut law's span 54 -> 56 dB|source/engine/dsp/DspConstants.h|levelSpanDb = 54.0f|levelSpanDb = 56.0f|gouge_engine_tests gouge_plugin_tests gouge_render_tests"
    "sidechain's right channel read from the left|source/engine/VornikGougeProcessor.cpp|sidechain.getReadPointer (sidechain.getNumChannels() >= 2 ? 1 : 0)|sidechain.getReadPointer (0)|gouge_plugin_tests gouge_host_tests"
    "renderer ignores --at|tools/render/RenderCommand.cpp|if (options.snapshotSeconds.has_value())|if (options.snapshotSeconds.has_value() && false)|gouge_render_tests"
    "AVX-512 kernel swaps attack and release|source/engine/dsp/BandKernelAvx512.cpp|return _mm256_blendv_ps (b, a, mask);|return _mm256_blendv_ps (a, b, mask);|gouge_engine_tests"
    "follower keeps the release step instead of the rest|source/engine/dsp/BandEngine.cpp|releaseKeep = static_cast<float> (1.0 - releaseCoeff);|releaseKeep = static_cast<float> (releaseCoeff);|gouge_engine_tests"
    "spread weighs the lower neighbour as the band|source/engine/dsp/BandEngine.cpp|((lower * 0.25f + centre * 0.5f) + upper * 0.25f)|((lower * 0.5f + centre * 0.25f) + upper * 0.25f)|gouge_engine_tests"
    "cut filter designed at gain / 20 instead of / 40|source/engine/dsp/BandEngine.cpp|std::pow (10.0, static_cast<double> (gainDb) / 40.0)|std::pow (10.0, static_cast<double> (gainDb) / 20.0)|gouge_engine_tests"
    "left cascade never cleared at the tick|source/engine/dsp/BandEngine.cpp|clearCascadeIfBeyondLimit (0);|;|gouge_engine_tests gouge_plugin_tests"
    "trim applied to the left channel twice|source/engine/VornikGougeProcessor.cpp|right[sample] *= gain;|left[sample] *= gain;|gouge_plugin_tests"
    "trim ramp runs on while bypassed|source/engine/VornikGougeProcessor.cpp|            cut.store (0.0f);|            cut.store (0.0f), outputGain.skip (numSamples);|gouge_plugin_tests"
    "cut statistics forget the block length|tools/render/report/CutStatistics.cpp|b.weightedSum += (double)cut * numSamples;|b.weightedSum += (double)cut;|gouge_render_tests"
    "editor shows the levels as cuts|source/editor/VornikGougeEditor.cpp|spectrumDisplay.bandCutDb[band] = processorRef.bandCutDb[band].load();|spectrumDisplay.bandCutDb[band] = processorRef.bandLevelDb[band].load();|gouge_plugin_tests"
    "tips read Spanish as English|source/editor/VornikTooltips.cpp|spanishMarker.end()) != end ? 1 : 0;|spanishMarker.end()) != end ? 0 : 1;|gouge_plugin_tests"
)

# Programs that open windows run under a virtual display.
needs_display() { [[ "$1" != gouge_engine_tests ]]; }

program_path() {
    case "$1" in
        gouge_render_tests) echo "$build/tests/render/$1" ;;
        *) echo "$build/tests/$1" ;;
    esac
}

echo "Scratch copy: $scratch"
mkdir -p "$scratch" "$log"
(cd "$repo" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) | tar -xf - -C "$scratch"
ln -sfn "$(readlink -f "$repo/.cache")" "$scratch/.cache"
# The copy keeps the files' times: touch the files the bugs go into, so that a reused scratch build
# recompiles them from the copy rather than keeping objects of an earlier run.
for entry in "${mutations[@]}"; do
    file=$(cut -d'|' -f2 <<< "$entry")
    [[ -f "$scratch/$file" ]] && touch "$scratch/$file"
done

cmake -S "$scratch" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > "$log/configure.txt" 2>&1 ||
    { echo "configure failed: $log/configure.txt"; exit 1; }

all_programs=$(printf '%s\n' "${mutations[@]}" | cut -d'|' -f5 | tr ' ' '\n' | sort -u | tr '\n' ' ')
echo "Building the unmutated test programs: $all_programs"
# shellcheck disable=SC2086
cmake --build "$build" --target $all_programs -j2 > "$log/build-clean.txt" 2>&1 ||
    { echo "the unmutated build failed: $log/build-clean.txt"; exit 1; }

# Runs one test program; prints "passed", "failed" or "timed out", and the count of skipped tests.
run_program() {
    local program="$1" out="$2" status=0
    local command=(timeout 1200 "$(program_path "$program")" --gtest_brief=1 --gtest_fail_fast)
    if needs_display "$program"; then
        command=(xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24 -nolisten tcp" "${command[@]}")
    fi
    (cd "$build" && "${command[@]}") > "$out" 2>&1 || status=$?
    local skipped
    skipped=$(grep -c '^\[  SKIPPED \]' "$out" || true)
    case $status in
        0) echo "passed $skipped" ;;
        124) echo "timed-out $skipped" ;;
        *) echo "failed $skipped" ;;
    esac
}

# Every program must pass before a bug is planted, or a failure would be counted as a catch.
for program in $all_programs; do
    read -r outcome skipped < <(run_program "$program" "$log/run-clean-$program.txt")
    if [[ $outcome != passed ]]; then
        echo "$program does not pass without a bug ($outcome): $log/run-clean-$program.txt"
        exit 2
    fi
done

results=()
index=0
for entry in "${mutations[@]}"; do
    index=$((index + 1))
    IFS='|' read -r name file original replacement programs <<< "$entry"
    target="$scratch/$file"

    if [[ ! -f "$target" ]] || [[ $(grep -cF -- "$original" "$target" || true) -ne 1 ]]; then
        results+=("$name|-|not applicable (the line is not in $file once)")
        continue
    fi

    cp "$target" "$target.unmutated"
    ORIGINAL="$original" REPLACEMENT="$replacement" perl -pi -e 's/\Q$ENV{ORIGINAL}\E/$ENV{REPLACEMENT}/' "$target"

    verdict="survived"
    caught_by="-"
    skipped_total=0
    # shellcheck disable=SC2086
    if ! cmake --build "$build" --target $programs -j2 > "$log/build-$index.txt" 2>&1; then
        verdict="build failed (see $log/build-$index.txt)"
    else
        for program in $programs; do
            read -r outcome skipped < <(run_program "$program" "$log/run-$index-$program.txt")
            skipped_total=$((skipped_total + skipped))
            if [[ $outcome != passed ]]; then
                verdict="caught"
                [[ $outcome == timed-out ]] && verdict="caught (timed out)"
                caught_by="$program"
                break
            fi
        done
        if [[ $verdict == survived && $skipped_total -gt 0 ]]; then
            verdict="survived, $skipped_total skipped"
        fi
    fi

    mv "$target.unmutated" "$target"
    touch "$target" # newer than the mutated objects, so the next build recompiles it
    results+=("$name|$caught_by|$verdict")
    printf '%2d  %-52s %-22s %s\n' "$index" "$name" "$caught_by" "$verdict"
done

# Leave the build as the tree is, so that a rerun starts from there.
cmake --build "$build" --target $all_programs -j2 > "$log/build-restored.txt" 2>&1 || true

echo
echo "| Mutation | Caught by | Result |"
echo "|---|---|---|"
survivors=0
for row in "${results[@]}"; do
    IFS='|' read -r name caught_by verdict <<< "$row"
    echo "| $name | $caught_by | $verdict |"
    [[ $verdict == survived* ]] && survivors=$((survivors + 1))
done
echo
echo "Logs: $log"
exit $((survivors > 0 ? 1 : 0))
