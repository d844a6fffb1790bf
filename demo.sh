#!/usr/bin/env bash
# The demo: builds mirel3th.dll and its test bed, then makes an add-on module's calls
# through the host program under Wine and shows what came out at the other end: the
# user-info JSON, the addresses the shell handed to the https handler, and the report
# the report window received. Last, one call that fails, and the trace that says why.
#
# The development mirelcore.dll reads its account record from tools/demo/mirelcore.json.
# Everything runs in the private Wine prefix build/wineprefix; what the demo starts
# (the report monitor, the prefix's wineserver) it stops again.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
build=$root/build/windows-x86
prefix=$root/build/wineprefix
wine_run=$root/cmake/wine-run.sh
first_id=1234
second_id=5678

say() { printf '%s\n' "$*"; }
die() { say "demo: $*" >&2; exit 1; }

# Polls FILE until it holds LINES lines. SECONDS bounds a wait that only a broken run
# reaches: the event comes well before it on the slowest machine.
wait_for_lines() {
    local file=$1 lines=$2 seconds=$3
    for _ in $(seq $((seconds * 10))); do
        [ -f "$file" ] && [ "$(wc -l <"$file")" -ge "$lines" ] && return 0
        sleep 0.1
    done
    return 1
}

say "== mirel3th demo =="
./bootstrap.sh
mkdir -p build
say "building the windows-x86 preset (log: build/demo-build.log)"
cmake --workflow --preset windows-x86 >build/demo-build.log 2>&1 \
    || { tail -n 30 build/demo-build.log >&2; die "the build failed; see build/demo-build.log"; }
for file in mirel3th.dll mirelcore.dll mirel3th-host.exe mirel-report-monitor.exe mirel-url-sink.exe; do
    [ -f "$build/bin/$file" ] || die "$build/bin/$file was not built"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/mirel3th-demo.XXXXXX")
monitor_pid=""
cleanup() {
    if [ -n "$monitor_pid" ] && kill -0 "$monitor_pid" 2>/dev/null; then kill "$monitor_pid" 2>/dev/null || true; fi
    "$wine_run" --prefix="$prefix" --stop
    rm -rf "$work"
}
trap cleanup EXIT

# The prefix: the url sink records every http/https address instead of opening a
# browser; the component beside mirel3th.dll hands out the demo's account record.
"$wine_run" --prefix="$prefix" --url-handler="$build/bin/mirel-url-sink.exe"
winpath() { WINEPREFIX=$prefix WINEDEBUG=-all winepath -w "$1" 2>/dev/null; }
MIREL_URL_LOG=$(winpath "$work/urls.log")
MIRELCORE_CONFIG=$(winpath "$root/tools/demo/mirelcore.json")
MIRELCORE_LOG=$(winpath "$work/mirelcore.log")
export MIREL_URL_LOG MIRELCORE_CONFIG MIRELCORE_LOG
unset MIREL3TH_TRACE  # traced once, below, on purpose
say "Wine prefix build/wineprefix: mirel-url-sink.exe handles https"
say "mirelcore.dll beside mirel3th.dll, account record from tools/demo/mirelcore.json:"
sed -n 's/^ *"\(passport\|email\|sessionId\)": *"\([^"]*\)".*/  \1 \2/p' tools/demo/mirelcore.json

"$wine_run" --prefix="$prefix" "$build/bin/mirel-report-monitor.exe" "$first_id" --count 1 >"$work/monitor.out" 2>&1 &
monitor_pid=$!
# It says "ready" once its window is there, or ends saying why not.
until grep -qx ready "$work/monitor.out" 2>/dev/null || ! kill -0 "$monitor_pid" 2>/dev/null; do sleep 0.1; done
grep -qx ready "$work/monitor.out" || die "the report monitor did not get ready: $(cat "$work/monitor.out")"
say "report monitor for firstId $first_id: ready (pid $monitor_pid)"

welcome=https://members.example.test/welcome
offers="https://members.example.test/offers?ref=addon"
say ""
say "\$ mirel3th-host init \"$first_id&$second_id\" userinfo navigate $welcome mirelnavigate \"$offers\" report Open \"tab=offers&source=addon\""
"$wine_run" --prefix="$prefix" "$build/bin/mirel3th-host.exe" init "$first_id&$second_id" userinfo \
    navigate "$welcome" mirelnavigate "$offers" report Open "tab=offers&source=addon" | tee "$work/host.out"

# The shell starts the handler asynchronously, once per address.
wait_for_lines "$work/urls.log" 2 120 || say "(the https handler recorded fewer than two addresses within 120 s)"
# ReportInfo returns once the window has handled the report, which the monitor prints
# there; after its one report the monitor ends by itself.
if grep -q '^report ' "$work/monitor.out"; then wait "$monitor_pid" 2>/dev/null || true; fi

say ""
say "What happened:"
say "  GetUserInfo handed back:"
sed -n 's/^userinfo 1 /    /p' "$work/host.out"
say "  the shell opened (as the https handler recorded it):"
sed 's/^/    /' "$work/urls.log" 2>/dev/null || true
say "  the report window received:"
grep '^report ' "$work/monitor.out" | sed 's/^/    /' || say "    nothing"
loads=$(grep -cx load "$work/mirelcore.log" || true)
unloads=$(grep -cx unload "$work/mirelcore.log" || true)
say "  mirelcore.dll was loaded $loads times and unloaded $unloads times"

# The opt-in trace, once: the library without its component beside it gives 0, and
# MIREL3TH_TRACE says why.
alone=$work/alone
mkdir -p "$alone"
cp "$build/bin/mirel3th.dll" "$build/bin/mirel3th-host.exe" "$alone/"
say ""
say "Why did a call give 0? mirel3th.dll and the host alone in a folder, without mirelcore.dll:"
trace=$(winpath "$work/trace.log")
say "\$ MIREL3TH_TRACE=$trace mirel3th-host userinfo"
MIREL3TH_TRACE=$trace "$wine_run" --prefix="$prefix" "$alone/mirel3th-host.exe" userinfo
say "  the trace:"
sed 's/^/    /' "$work/trace.log" 2>/dev/null || say "    (no trace was written)"
if kill -0 "$monitor_pid" 2>/dev/null; then
    kill "$monitor_pid"
    stopped="stopped the report monitor (pid $monitor_pid) and the prefix's wineserver"
else
    stopped="the report monitor ended after its one report; stopped the prefix's wineserver"
fi
monitor_pid=""
"$wine_run" --prefix="$prefix" --stop
say "$stopped"
