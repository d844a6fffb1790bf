#!/usr/bin/env bash
# Runs the fuzz targets of the fuzz preset (build/fuzz, `cmake --workflow --preset fuzz`)
# from their seed corpora in tests/fuzz/corpus/<target>. A broken property stops the
# target with a non-zero status and saves the input that broke it.
#
#   tests/fuzz/run.sh [target...]
#       each target for MIREL_FUZZ_SECONDS seconds (default 20) on one core, new inputs
#       in a temporary folder, failing inputs in build/fuzz/findings/<target>: the run
#       that check.sh makes.
#   tests/fuzz/run.sh --campaign [--workers N] [--seconds S] [target...]
#       each target with N workers (default 4) for S seconds (default 180), one target
#       after the other. The grown corpus, the log and the failing inputs stay in
#       build/fuzz/campaign/<target>; a failing input does not stop the campaign. Ends
#       with one summary line per target, then names the inputs that failed in this
#       campaign and exits with 1 if there are any.
#
# Targets: tarnjson_roundtrip user_info signed_in_address init_ids (default: all).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$root/build/fuzz

all_targets=(tarnjson_roundtrip user_info signed_in_address init_ids)
campaign=0
workers=4
seconds=180
targets=()
while [ $# -gt 0 ]; do
    case $1 in
        --campaign) campaign=1 ;;
        --workers) workers=$2; shift ;;
        --seconds) seconds=$2; shift ;;
        -*) echo "usage: $0 [--campaign [--workers N] [--seconds S]] [target...]" >&2; exit 2 ;;
        *) targets+=("$1") ;;
    esac
    shift
done
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

export UBSAN_OPTIONS=print_stacktrace=1

# Sets fuzzer (the program) and dict (its dictionary option, if it has one) for a target.
select_target() {
    fuzzer=$build/tests/fuzz/${1}_fuzz
    [ -x "$fuzzer" ] || { echo "run.sh: no $fuzzer; build the fuzz preset first" >&2; exit 2; }
    dict=()
    [ ! -f "$root/tests/fuzz/$1.dict" ] || dict=(-dict="$root/tests/fuzz/$1.dict")
}

if [ $campaign -eq 0 ]; then
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    for target in "${targets[@]}"; do
        select_target "$target"
        findings=$build/findings/$target
        mkdir -p "$scratch/$target" "$findings"
        echo "== $target: ${MIREL_FUZZ_SECONDS:-20} s"
        "$fuzzer" "${dict[@]}" -max_total_time="${MIREL_FUZZ_SECONDS:-20}" \
            -print_final_stats=1 -artifact_prefix="$findings/" \
            "$scratch/$target" "$root/tests/fuzz/corpus/$target"
    done
    exit 0
fi

summary=()
failing=()
for target in "${targets[@]}"; do
    select_target "$target"
    work=$build/campaign/$target
    mkdir -p "$work/corpus" "$work/findings"
    # The inputs of earlier campaigns stay; those written after this mark are this one's,
    # also one found again under the same name.
    started=$work/.started
    touch "$started"
    echo "== $target: $workers workers x $seconds s (log: $work/fuzz.log)"
    # libFuzzer's fork mode: the workers share one corpus, and the parent's status lines
    # count the executions of all of them.
    TIMEFORMAT=%U+%S
    cpu=$( { time (cd "$work" && "$fuzzer" "${dict[@]}" -fork="$workers" -ignore_crashes=1 \
        -max_total_time="$seconds" -artifact_prefix="$work/findings/" \
        corpus "$root/tests/fuzz/corpus/$target" >fuzz.log 2>&1 || true); } 2>&1 )
    executions=$(grep -E '^#[0-9]+: cov:' "$work/fuzz.log" | tail -n 1 | sed -E 's/^#([0-9]+):.*/\1/')
    # The coverage of the whole grown corpus, counted as a single process counts it.
    # Read whole before it is searched: a search that stops at its first match would end
    # the fuzzer by SIGPIPE while it still writes, and pipefail would end this script.
    inited=$("$fuzzer" -runs=0 "$work/corpus" 2>&1 || true)
    coverage=$(sed -nE '/INITED/{s/.*INITED (.*) exec\/s.*/\1/p;q}' <<<"$inited")
    mapfile -t found < <(find "$work/findings" -type f -newer "$started" | LC_ALL=C sort)
    summary+=("$target: $workers x $seconds s, CPU $(echo "$cpu" | awk -F+ '{printf "%.1f min", ($1 + $2) / 60}'),"`
        `" ${executions:-?} executions, $coverage, $(ls "$work/corpus" | wc -l) corpus files,"`
        `" failing inputs: ${#found[@]}")
    for input in "${found[@]}"; do failing+=("$target: $input"); done
done
printf '\n== campaign summary\n'
printf '%s\n' "${summary[@]}"
if [ ${#failing[@]} -gt 0 ]; then
    printf '\n== failing inputs (run the target with one of them to see why it fails)\n'
    printf '%s\n' "${failing[@]}"
    exit 1
fi
