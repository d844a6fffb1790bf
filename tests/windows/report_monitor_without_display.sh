#!/bin/sh
# The report monitor where Wine can make no window: a new prefix with Wine's default
# settings (no null graphics driver) and no display. The monitor must end with 1 and say
# which call failed and, being under Wine, how to set the null driver; once the commands
# it gives have run as it prints them, it must open its window.
#   report_monitor_without_display.sh <mirel-report-monitor.exe> <prefix folder>
set -eu
monitor=$1
prefix=$2
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
out=$prefix.out
second=$prefix.second.out

stop() { wineserver -k 2>/dev/null || true; }
fail() {
    echo "FAILED: $*"
    for f in "$out" "$second"; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done
    stop
    exit 1
}

rm -rf "$prefix" "$out" "$second"
mkdir -p "$(dirname "$prefix")"
wineboot -i >/dev/null 2>&1 || fail "could not make the Wine prefix $prefix"
wineserver -w

status=0
wine "$monitor" 1234 >"$out" 2>"$prefix.err" || status=$?
[ "$status" = 1 ] || fail "the monitor ended with $status, not 1"
head -n 1 "$out" | grep -Eqx 'error: could not create the report window: CreateWindowExW failed( without an error code|: error [0-9]+ \(.+\))' \
    || fail "the first line does not say which call failed and its code"
cat >"$prefix.advice" <<'ADVICE'
Under Wine a window needs a display (an X server that DISPLAY names) or Wine's null graphics driver,
which needs none. To use the null driver in this Wine prefix, run from a shell, with its WINEPREFIX:
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
  wineserver -k
and start the monitor again (wineserver -k ends every program of the prefix).
ADVICE
tail -n +2 "$out" | tr -d '\r' | cmp -s - "$prefix.advice" || fail "the advice for Wine is not the one expected"

# The commands as the monitor gives them, one by one.
sed -n 's/^  //p' "$out" | tr -d '\r' >"$prefix.commands"
while IFS= read -r command; do
    sh -c "$command" >/dev/null 2>&1 || fail "the monitor's command failed: $command"
done <"$prefix.commands"

wine "$monitor" 1234 >"$second" 2>&1 &
started=$!
# Until it says "ready" or ends; the bound is for a broken run only.
for _ in $(seq 1200); do
    grep -qx ready "$second" 2>/dev/null && break
    kill -0 "$started" 2>/dev/null || break
    sleep 0.1
done
grep -qx ready "$second" || fail "with the null driver set as the monitor says, it still opens no window"
stop  # ends the monitor, the prefix's only program
wait "$started" 2>/dev/null || true
echo "the monitor said why and how, and opened its window once that was done"
