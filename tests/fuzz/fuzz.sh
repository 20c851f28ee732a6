#!/usr/bin/env bash
# Builds the fuzz targets (tests/clients/fuzz_<target>.cpp) with AFL++
# instrumentation, AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# campaigns on them.
#
#   tests/fuzz/fuzz.sh build                    build every target into build-fuzz/
#   tests/fuzz/fuzz.sh run TARGET SECONDS [DIR] fuzz one target from its seeds
#                                               (findings in DIR, default build-fuzz/out/TARGET)
#   tests/fuzz/fuzz.sh check DIR TARGET         list the crashes and hangs of a campaign, replayed
#   tests/fuzz/fuzz.sh ci SECONDS               build, fuzz each target SECONDS (two at a time),
#                                               fail on any crash or hang
#
# Targets: checker, validator, options, pattern. Each client forks once per
# input and judges its child's exit (see tests/clients/fuzz_harness.h), so a
# crash, a sanitizer report, an exit code the framework never gives or a
# missing report all reach the fuzzer as a crash.
set -euo pipefail
cd "$(dirname "$0")/../.."

TARGETS=(checker validator options pattern)
BUILD=build-fuzz

# Sanitizer reports must abort (a signal the fuzzer sees), never exit with a
# code that could pass for a verdict. One allocation over 1 GiB aborts too
# (oversized memory). Leaks are left to the sanitizer build of the test suite,
# which replays every kept input; here they would slow each run.
export ASAN_OPTIONS="abort_on_error=1:symbolize=0:detect_leaks=0:allocator_may_return_null=0:max_allocation_size_mb=1024:handle_abort=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1:symbolize=0"
export AFL_SKIP_CPUFREQ=1 AFL_NO_AFFINITY=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
# Each run works in a fresh folder under here (a memory file system when there is one).
if [ -z "${VARDEX_FUZZ_TMP:-}" ]; then
    if [ -w /dev/shm ]; then VARDEX_FUZZ_TMP=/dev/shm; else VARDEX_FUZZ_TMP=/tmp; fi
fi
export VARDEX_FUZZ_TMP

build() {
    mkdir -p "$BUILD"
    local target
    for target in "${TARGETS[@]}"; do
        echo "building fuzz_$target"
        AFL_QUIET=1 afl-clang-fast++ -std=c++17 -O1 -g -Wall -Wextra \
            -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer \
            -DVARDEX_FUZZ_FORK -I vardex -I tests/clients \
            "tests/clients/fuzz_$target.cpp" -o "$BUILD/fuzz_$target"
    done
}

run() {
    local target=$1 seconds=$2 out=${3:-$BUILD/out/$1}
    mkdir -p "$out"
    AFL_NO_UI=1 afl-fuzz -i "tests/fuzz/seeds/$target" -o "$out" -m none -t "${VARDEX_FUZZ_TIMEOUT_MS:-5000}" \
        -V "$seconds" -x "tests/fuzz/dict/$target.dict" -- "$BUILD/fuzz_$target" @@ > "$out/log.txt" 2>&1 || {
        echo "afl-fuzz failed for $target:"
        tail -n 30 "$out/log.txt"
        return 1
    }
    stats "$out"
}

# The figures of a campaign: executions, coverage, findings.
stats() {
    local file=$1/default/fuzzer_stats
    awk -F' *: *' '$1 ~ /^(execs_done|execs_per_sec|corpus_count|bitmap_cvg|edges_found|total_edges|saved_crashes|saved_hangs|run_time)$/ {printf "  %s=%s", $1, $2} END {print ""}' "$file"
}

# Prints every crash and hang of a campaign with the report of its replay;
# fails when there is any.
check() {
    local out=$1 target=$2 found=0 file
    for file in "$out"/default/crashes/id:* "$out"/default/hangs/id:*; do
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
    run) run "$2" "$3" "${4:-}" ;;
    check) check "$2" "$3" ;;
    ci)
        seconds=$2
        build
        status=0
        failed=0
        # Two campaigns at a time on the two cores.
        for pair in "checker validator" "options pattern"; do
            pids=()
            for target in $pair; do
                rm -rf "$BUILD/out/$target"
                ( echo "fuzzing $target for ${seconds}s"; run "$target" "$seconds" ) > "$BUILD/$target.ci.txt" 2>&1 &
                pids+=($!)
            done
            for pid in "${pids[@]}"; do wait "$pid" || status=1; done
            for target in $pair; do
                cat "$BUILD/$target.ci.txt"
                if ! grep -q "execs_done" "$BUILD/$target.ci.txt" || ! check "$BUILD/out/$target" "$target"; then
                    failed=$((failed + 1))
                    status=1
                fi
            done
        done
        echo "fuzz: $((${#TARGETS[@]} - failed)) passed, $failed failed"
        exit $status
        ;;
    *)
        sed -n '2,17p' "$0"
        exit 64
        ;;
esac
