#!/bin/sh
# The report monitor lets WM_COPYDATA through from programs of lower integrity, and its
# help says so. Wine lets every message through whatever the window asks, and notes the
# call on its fixme channel ("fixme:msg:ChangeWindowMessageFilterEx <window> <message>
# <action> <info>"): the test reads there what the monitor asks Windows for, WM_COPYDATA
# (4a) with MSGFLT_ALLOW (1), and then sees a report arrive from another process.
#   report_monitor_filter.sh <mirel-report-monitor.exe> <mirel3th-host.exe> --prefix=DIR
set -eu
monitor=$1
host=$2
prefix=${3#--prefix=}
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
work=$(mktemp -d)
first_id=990424
started=""

fail() {
    echo "FAILED: $*"
    for f in "$work"/*; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done
    [ -n "$started" ] && kill "$started" 2>/dev/null
    rm -rf "$work"
    exit 1
}

WINEDEBUG=-all wine "$monitor" --help >"$work/help" 2>&1 || fail "--help ended with $?"
tr -d '\r' <"$work/help" | tr '\n' ' ' | grep -q 'takes WM_COPYDATA from programs of lower integrity too (ChangeWindowMessageFilterEx, MSGFLT_ALLOW)' \
    || fail "--help does not say that the window takes WM_COPYDATA from lower integrity"

WINEDEBUG=-all,fixme+msg wine "$monitor" "$first_id" --count 1 >"$work/monitor" 2>"$work/wine" &
started=$!
until grep -q '^ready' "$work/monitor" 2>/dev/null || ! kill -0 "$started" 2>/dev/null; do sleep 0.1; done
grep -q '^ready' "$work/monitor" || fail "the monitor ended before it was ready"
grep -Eq 'fixme:msg:ChangeWindowMessageFilterEx [0-9A-Fa-f]+ 4a 1 0+$' "$work/wine" \
    || fail "the monitor did not allow WM_COPYDATA (4a) with MSGFLT_ALLOW (1)"
grep -q warning "$work/monitor" && fail "the monitor warns"

WINEDEBUG=-all wine "$host" init "$first_id&1" report Open x=1 >"$work/host" 2>&1 || fail "the host ended with $?"
wait "$started" || fail "the monitor ended with $?"
started=""
tr -d '\r' <"$work/monitor" | grep -qx 'report wParam=1 dwData=0 cbData=40 text=actionname=Open&x=1' \
    || fail "the report did not arrive"
rm -rf "$work"
echo "the monitor allows WM_COPYDATA from lower integrity, says so, and hears the report"
