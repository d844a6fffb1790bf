#!/usr/bin/env bash
# The Wine suite (the windows-x86-tests tree, the kit's README test among it) on a
# machine made slow and busy, and as check.sh runs it, to find a test that passes or
# fails by the machine's pace:
#
#   idle      REPEATS runs of `ctest -j` at the machine's cores, as check.sh runs it, with
#             nothing else of this script's running: the fast machine
#   pinned    REPEATS runs of `ctest -j 2` pinned to one core, with two busy loops
#             pinned beside it: the slow machine (every program of the run shares the
#             core, the prefix's wineserver too)
#   parallel  REPEATS runs of `ctest -j` at twice the machine's cores: every test at once
#   source    one run of the same suite in the source archive (mirel3th-VERSION-src.zip)
#             unpacked into a new folder and built there, as a packager builds it
#
# It builds the windows-x86 and windows-x86-tests presets first. Then it reports each
# test whose result changed between the idle, pinned and parallel runs, each test that
# failed in all of them, and what failed in the source archive's run; it exits with 1 if any.
# The runs' logs stay in build/stress/.
#
#   tests/stress.sh [--repeats N] [--core C] [--no-source]
#       N defaults to 3, C to the machine's last core.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
repeats=3
core=$(($(nproc) - 1))
source_run=1
while [ $# -gt 0 ]; do
    case $1 in
        --repeats) repeats=$2; shift ;;
        --core) core=$2; shift ;;
        --no-source) source_run=0 ;;
        *) echo "usage: $0 [--repeats N] [--core C] [--no-source]" >&2; exit 2 ;;
    esac
    shift
done

logs=$root/build/stress
rm -rf "$logs"
mkdir -p "$logs"
busy=()
unpacked=""
cleanup() {
    for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
    cmake/wine-run.sh --prefix="$root/build/wineprefix" --stop
    if [ -n "$unpacked" ]; then
        cmake/wine-run.sh --prefix="$unpacked/build/wineprefix" --stop
        rm -rf "$unpacked"
    fi
}
trap cleanup EXIT

echo "building the windows-x86 and windows-x86-tests presets (log: $logs/build.log)"
{ cmake --workflow --preset windows-x86 && cmake --preset windows-x86-tests && cmake --build --preset windows-x86-tests; } \
    >"$logs/build.log" 2>&1 || { tail -n 30 "$logs/build.log" >&2; exit 1; }

# results LOG: "name status" for each test CTest finished, as its summary lines give it.
results() {
    sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) \.* *\**([A-Za-z][^*]*[A-Za-z]) +[0-9.]+ sec$/\1 \2/p' "$1" \
        | sed -E 's/ +/ /g' | LC_ALL=C sort
}

# run NAME FOLDER [COMMAND PREFIX...] -- CTEST OPTIONS...: the suite of FOLDER's test
# tree, from a stopped prefix, so that its wineserver starts inside the run.
run() {
    local name=$1 folder=$2 started status=0
    shift 2
    local wrapper=()
    while [ "$1" != -- ]; do wrapper+=("$1"); shift; done
    shift
    (cd "$folder" && cmake/wine-run.sh --prefix="$folder/build/wineprefix" --stop)
    started=$(date +%s)
    (cd "$folder" && "${wrapper[@]}" ctest --preset windows-x86-tests "$@") >"$logs/$name.log" 2>&1 || status=$?
    results "$logs/$name.log" >"$logs/$name.results"
    printf '%-10s %4d tests: %s; ctest exit status %d, %d s\n' "$name" "$(wc -l <"$logs/$name.results")" \
        "$(cut -d' ' -f2- "$logs/$name.results" | sort | uniq -c | awk '{c=$1; $1=""; printf "%s%d%s", n++ ? ", " : "", c, $0}')" \
        "$status" $(($(date +%s) - started))
}

echo "the Wine suite: $repeats runs at ctest -j $(nproc), $repeats runs pinned to core $core beside two busy loops,"`
    `" $repeats runs at ctest -j $((2 * $(nproc)))"
for repeat in $(seq "$repeats"); do
    run "idle-$repeat" "$root" -- -j "$(nproc)"
done
for repeat in $(seq "$repeats"); do
    for _ in 1 2; do
        taskset -c "$core" sh -c 'while :; do :; done' &
        busy+=($!)
    done
    run "pinned-$repeat" "$root" taskset -c "$core" -- -j 2
    for pid in "${busy[@]}"; do kill "$pid"; wait "$pid" 2>/dev/null || true; done
    busy=()
done
for repeat in $(seq "$repeats"); do
    run "parallel-$repeat" "$root" -- -j $((2 * $(nproc)))
done

if [ "$source_run" = 1 ]; then
    version=$(sed -n 's/^#define MIREL3TH_VERSION_TEXT "\(.*\)"$/\1/p' include/mirel3th.h)
    archive=$root/build/windows-x86/mirel3th-$version-src.zip
    [ -f "$archive" ] || { echo "stress: no $archive (a checkout with uncommitted changes packs none?)" >&2; exit 1; }
    unpacked=$(mktemp -d "${TMPDIR:-/tmp}/mirel3th-stress-source.XXXXXX")
    (cd "$unpacked" && cmake -E tar xf "$archive")
    sources=$unpacked/mirel3th-$version-src
    echo "the source archive unpacked into $sources, built there (log: $logs/source-build.log)"
    (cd "$sources" && cmake --workflow --preset windows-x86 && cmake --preset windows-x86-tests \
        && cmake --build --preset windows-x86-tests) >"$logs/source-build.log" 2>&1 \
        || { tail -n 30 "$logs/source-build.log" >&2; exit 1; }
    run source "$sources" -- -j "$(nproc)"
fi

bad=0
# Every test of the idle, pinned and parallel runs with the results it had, one run a
# column; "missing" where a run did not finish it.
stressed=()
for repeat in $(seq "$repeats"); do stressed+=("idle-$repeat" "pinned-$repeat" "parallel-$repeat"); done
awk -v runs="${stressed[*]}" -v dir="$logs" '
    BEGIN {
        count = split(runs, run, " ")
        for (r = 1; r <= count; r++) {
            file = dir "/" run[r] ".results"
            while ((getline line < file) > 0) {
                split(line, field, " "); name = field[1]; sub(/^[^ ]+ /, "", line)
                result[name, r] = line; names[name] = 1
            }
        }
        changed = failed = 0
        for (name in names) {
            first = (name, 1) in result ? result[name, 1] : "missing"
            same = 1; row = ""
            for (r = 1; r <= count; r++) {
                got = (name, r) in result ? result[name, r] : "missing"
                if (got != first) same = 0
                row = row "  " run[r] " " got
            }
            if (!same) { print "changed: " name ":" row; changed++ }
            else if (first != "Passed" && first != "Skipped") { print "failed in every run: " name ": " first; failed++ }
        }
    }' | LC_ALL=C sort >"$logs/summary"
echo
if [ -s "$logs/summary" ]; then
    cat "$logs/summary"
    bad=1
else
    echo "no test changed its result between the idle, pinned and parallel runs, and none failed"
fi
if [ "$source_run" = 1 ]; then
    grep -v -E ' (Passed|Skipped)$' "$logs/source.results" | sed 's/^/failed in the source archive: /' || true
    grep -E ' Skipped$' "$logs/source.results" | sed 's/^/skipped in the source archive: /' || true
    if grep -q -v -E ' (Passed|Skipped)$' "$logs/source.results"; then bad=1; fi
fi
echo "(each run's log: $logs/<run>.log)"
exit "$bad"
