#!/bin/sh
# Runs one example of the unpacked archive under Wine, set up from the archive alone:
# the development component and its mirelcore.json beside the program's mirel3th.dll,
# the report monitor of dev/ owning the report window, and dev/'s URL sink as the
# prefix's http/https handler. Checks what the example printed, the report the monitor
# received and the addresses the sink recorded.
#   run_example.sh <wine-run.sh> <prefix> <kit> <program> <name in the example's texts>
set -eu
runner=$1
prefix=$2
kit=$3
program=$4
name=$5
folder=$(dirname "$program")
work=$folder/run
first_id=1234

fail() { echo "FAILED: $*"; for f in "$work"/*.out "$work"/urls.log; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done; exit 1; }
# wait_for SECONDS COMMAND...: polls until COMMAND succeeds. SECONDS bounds a wait that
# only a broken run reaches.
wait_for() {
    seconds=$1; shift
    for _ in $(seq $((seconds * 10))); do "$@" && return 0; sleep 0.1; done
    return 1
}
has_lines() { [ -f "$1" ] && [ "$(wc -l <"$1")" -ge "$2" ]; }

[ -f "$folder/mirel3th.dll" ] || fail "no mirel3th.dll beside $program"
cp "$kit/dev/mirelcore.dll" "$kit/dev/mirelcore.json" "$folder/"
rm -rf "$work"
mkdir -p "$work"
unset MIRELCORE_CONFIG MIRELCORE_LOG MIREL3TH_TRACE
MIREL_URL_LOG=$(WINEPREFIX=$prefix WINEDEBUG=-all winepath -w "$work/urls.log" 2>/dev/null)
export MIREL_URL_LOG

"$runner" --prefix="$prefix" "$kit/dev/mirel-report-monitor.exe" "$first_id" --count 1 >"$work/monitor.out" 2>&1 &
monitor=$!
trap 'kill "$monitor" 2>/dev/null || true' EXIT
# It says "ready" once its window is there, or ends saying why not.
until grep -qx ready "$work/monitor.out" 2>/dev/null || ! kill -0 "$monitor" 2>/dev/null; do sleep 0.1; done
grep -qx ready "$work/monitor.out" || fail "the report monitor did not get ready"

status=0
"$runner" --prefix="$prefix" "$program" >"$work/program.out" 2>&1 || status=$?
[ "$status" = 0 ] || fail "$program ended with $status"
wait_for 120 has_lines "$work/urls.log" 2 || fail "the URL sink recorded fewer than two addresses"
# ReportInfo returns once the window has handled the report, which the monitor prints
# there; after its one report the monitor ends by itself.
grep -q '^report ' "$work/monitor.out" || fail "the report monitor got no report"
wait "$monitor" 2>/dev/null || true

grep -q '"passport":"anna.lind"' "$work/program.out" || fail "no user info of the account in dev/mirelcore.json"
sid='sid=q7Vd%2B3kLp%2FZw0A%3D%3D'
printf '%s\n' "https://members.example.test/offers?ref=$name&pp=anna.lind&$sid" \
    "https://members.example.test/welcome?passport=anna.lind&$sid" >"$work/expected-urls.log"
LC_ALL=C sort "$work/urls.log" | cmp -s - "$work/expected-urls.log" || fail "the URL sink recorded other addresses"
grep -q "text=actionname=Open&tab=offers&source=$name\$" "$work/monitor.out" || fail "the report monitor received another report"
cat "$work/program.out"
echo "ok: the report arrived and the sink recorded both addresses"
