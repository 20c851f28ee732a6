#!/usr/bin/env bash
# Builds the fuzz targets (tests/clients/fuzz_<target>.cpp) as in-process
# libFuzzer programs with AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs campaigns on them.
#
#   tests/fuzz/fuzz.sh build                       build every target into build-fuzz/
#   tests/fuzz/fuzz.sh run TARGET SECONDS [DIR]    fuzz one target for SECONDS from its seeds
#   tests/fuzz/fuzz.sh runs TARGET INPUTS [DIR]    fuzz one target for exactly INPUTS inputs
#                                                  (DIR, default build-fuzz/out/TARGET, holds the
#                                                  corpus, the findings and log.txt)
#   tests/fuzz/fuzz.sh check DIR TARGET            replay the findings of a campaign
#   tests/fuzz/fuzz.sh ci SECONDS                  build, fuzz each target SECONDS (as many at a time
#                                                  as there are cores), fail on any finding
#
# Targets: checker, validator, options, pattern. Each input runs the client's
# program in-process (tests/clients/fuzz_harness.h) and is judged as a judging
# system would judge its process: a crash, a sanitizer report, a leak, an exit
# code the framework never gives or a missing report is a finding.
set -euo pipefail
cd "$(dirname "$0")/../.."

TARGETS=(checker validator options pattern)
BUILD=build-fuzz
CORES=$(nproc)

# Sanitizer reports abort. One allocation over 1 GiB aborts too (oversized
# memory). The quarantine of freed memory is kept small: every checker input
# frees its streams' 4 MB of buffers, and a large quarantine makes each run pay
# for mapping fresh memory and its shadow; a use after free within the run
# is still caught.
export ASAN_OPTIONS="abort_on_error=1:symbolize=0:allocator_may_return_null=0:max_allocation_size_mb=1024:handle_abort=1:quarantine_size_mb=16:clear_shadow_mmap_threshold=1073741824"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1:symbolize=0"
# Each run works in a fresh folder under here (a memory file system when there is one).
if [ -z "${VARDEX_FUZZ_TMP:-}" ]; then
    if [ -w /dev/shm ]; then VARDEX_FUZZ_TMP=/dev/shm; else VARDEX_FUZZ_TMP=/tmp; fi
fi
export VARDEX_FUZZ_TMP
# A single input running longer than this is a finding (a hang).
TIMEOUT=${VARDEX_FUZZ_TIMEOUT:-10}

build_one() {
    local target=$1
    echo "building fuzz_$target"
    clang++ -std=c++17 -O2 -g -Wall -Wextra \
        -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer \
        -fsanitize-coverage-ignorelist=tests/fuzz/coverage-ignore.txt \
        -DVARDEX_INPROCESS -DVARDEX_FUZZ_LIBFUZZER -I vardex -I tests/clients \
        "tests/clients/fuzz_$target.cpp" -o "$BUILD/fuzz_$target"
}

# Every target, as many at a time as there are cores.
build() {
    mkdir -p "$BUILD"
    local target status=0
    local pids=()
    for target in "${TARGETS[@]}"; do
        build_one "$target" &
        pids+=($!)
        if [ ${#pids[@]} -ge "$CORES" ]; then
            wait "${pids[0]}" || status=1
            pids=("${pids[@]:1}")
        fi
    done
    for pid in "${pids[@]}"; do wait "$pid" || status=1; done
    return $status
}

# campaign TARGET DIR LIMIT-OPTION: fuzzes from the seeds and the kept inputs,
# growing the corpus in DIR/corpus; findings land in DIR.
campaign() {
    local target=$1 out=$2 limit=$3
    mkdir -p "$out/corpus"
    cp -n tests/fuzz/seeds/"$target"/* "$out/corpus/"
    if [ -d "tests/fuzz/corpus-regressions/$target" ]; then cp -n tests/fuzz/corpus-regressions/"$target"/* "$out/corpus/"; fi
    local start end
    start=$(date +%s.%N)
    "$BUILD/fuzz_$target" "$limit" -timeout="$TIMEOUT" -dict="tests/fuzz/dict/$target.dict" \
        -artifact_prefix="$out/" -print_final_stats=1 "$out/corpus" > "$out/log.txt" 2>&1 || true
    end=$(date +%s.%N)
    stats "$out" "$(awk -v start="$start" -v end="$end" 'BEGIN { print end - start }')"
}

# The figures of a campaign that took SECONDS: inputs run, inputs a second,
# covered edges once the seeds and kept inputs were run and at the end, corpus
# size, findings.
stats() {
    local out=$1 seconds=$2 findings
    findings=$(find "$out" -maxdepth 1 -name 'crash-*' -o -maxdepth 1 -name 'leak-*' -o -maxdepth 1 -name 'timeout-*' \
        -o -maxdepth 1 -name 'oom-*' | wc -l)
    awk -v findings="$findings" -v seconds="$seconds" '
        $2 == "INITED" { for (i = 1; i <= NF; i++) if ($i == "cov:") before = $(i + 1) }
        $2 == "DONE" { for (i = 1; i <= NF; i++) { if ($i == "cov:") after = $(i + 1); if ($i == "corp:") corpus = $(i + 1) } }
        /^stat::number_of_executed_units:/ { inputs = $2 }
        END { printf "  inputs=%s  seconds=%.0f  inputs_per_sec=%.0f  edges_before=%s  edges_after=%s  corpus=%s  findings=%s\n",
                     inputs, seconds, inputs / seconds, before, after, corpus, findings }' "$out/log.txt"
    if [ "$findings" != 0 ] || ! grep -q "^stat::number_of_executed_units:" "$out/log.txt"; then
        echo "campaign ended with a finding:"
        grep -E "ERROR|fuzz finding|Test unit written" "$out/log.txt" | head -n 10
        return 1
    fi
}

# Replays every finding of a campaign, with symbolized reports; fails when there is any.
check() {
    local out=$1 target=$2 found=0 file
    for file in "$out"/crash-* "$out"/leak-* "$out"/timeout-* "$out"/oom-*; do
        [ -e "$file" ] || continue
        found=1
        echo "== $target finding: $file"
        ASAN_OPTIONS="${ASAN_OPTIONS/symbolize=0/symbolize=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS/symbolize=0/symbolize=1}" \
            timeout 60 "$BUILD/fuzz_$target" "$file" 2>&1 | tail -n 40 || true
    done
    return $found
}

case "${1:-}" in
    build) build ;;
    run) campaign "$2" "${4:-$BUILD/out/$2}" "-max_total_time=$3" ;;
    runs) campaign "$2" "${4:-$BUILD/out/$2}" "-runs=$3" ;;
    check) check "$2" "$3" ;;
    ci)
        seconds=$2
        build
        status=0
        failed=0
        # As many campaigns at a time as there are cores (two on two cores).
        groups=()
        for ((i = 0; i < ${#TARGETS[@]}; i += CORES)); do groups+=("${TARGETS[*]:i:CORES}"); done
        for group in "${groups[@]}"; do
            pids=()
            for target in $group; do
                rm -rf "$BUILD/out/$target"
                ( echo "fuzzing $target for ${seconds}s"; campaign "$target" "$BUILD/out/$target" "-max_total_time=$seconds" ) \
                    > "$BUILD/$target.ci.txt" 2>&1 &
                pids+=($!)
            done
            for pid in "${pids[@]}"; do wait "$pid" || true; done
            for target in $group; do
                cat "$BUILD/$target.ci.txt"
                if ! grep -q "inputs=[0-9]" "$BUILD/$target.ci.txt" || grep -q "campaign ended with a finding" "$BUILD/$target.ci.txt" ||
                    ! check "$BUILD/out/$target" "$target"; then
                    failed=$((failed + 1))
                    status=1
                fi
            done
        done
        echo "fuzz: $((${#TARGETS[@]} - failed)) passed, $failed failed"
        exit $status
        ;;
    *)
        sed -n '2,18p' "$0"
        exit 64
        ;;
esac
