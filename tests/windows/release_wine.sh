#!/bin/sh
# The cleanup of the Windows tests' fixture: ends the report monitor that
# prepare_wine.sh started to keep the prefix's desktop, by the id it wrote down. The
# desktop ends a second later, the wineserver a minute after that.
#   release_wine.sh --prefix=DIR
set -eu
keeper=${1#--prefix=}.desktop-keeper
pid=$(cat "$keeper.pid" 2>/dev/null) || exit 0
# Only while that id is still the monitor's: ids are reused.
if grep -q mirel-report-monitor "/proc/$pid/cmdline" 2>/dev/null; then
    kill "$pid"
    while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
fi
rm -f "$keeper.pid" "$keeper.out"
