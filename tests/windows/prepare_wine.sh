#!/bin/sh
# Gets the private Wine prefix ready for the Windows tests:
#   prepare_wine.sh <wine-run.sh> --prefix=DIR <url-sink.exe> [<mirel-report-monitor.exe>]
# makes the prefix on first use, starts its wineserver detached from the caller's output
# (a server started by a test holds that test's pipe open, and CTest would count the whole
# run as that test's time; this one ends a minute after its last client), registers the
# URL sink as the prefix's http/https handler, and starts the prefix's desktop.
#
# The desktop (Wine's explorer.exe) is started by the first program that needs a window
# and lives until no other program has been on it for a second; it keeps the output of
# the program that started it. Started by a test, it would hold that test's pipe open for
# most of the run. So a report monitor started here, on no test's output, starts it and
# stays on it until release_wine.sh, the fixture's cleanup, ends that monitor. Without a
# monitor named, the desktop is left to the programs (whose output goes to files).
set -eu
runner=$1
prefix_option=$2
sink=$3
monitor=${4:-}
prefix=${prefix_option#--prefix=}
keeper=$prefix.desktop-keeper
keeper_id=999999  # a window id that no test reports to

"$runner" "$prefix_option"
# Fails harmlessly when a server of this prefix is already running.
WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all wineserver -p60 </dev/null >/dev/null 2>&1 || true
"$runner" "$prefix_option" --url-handler="$sink"

[ -n "$monitor" ] || exit 0
# A keeper from a run that was stopped before its cleanup still does the job.
if pid=$(cat "$keeper.pid" 2>/dev/null) && grep -q mirel-report-monitor "/proc/$pid/cmdline" 2>/dev/null; then
    exit 0
fi
"$runner" "$prefix_option" "$monitor" "$keeper_id" </dev/null >"$keeper.out" 2>&1 &
pid=$!
echo "$pid" >"$keeper.pid"
until grep -q '^ready' "$keeper.out" 2>/dev/null || ! kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
grep -q '^ready' "$keeper.out" || { cat "$keeper.out" >&2; echo "prepare_wine.sh: the desktop's keeper ended" >&2; exit 1; }
