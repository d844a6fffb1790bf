#!/bin/sh
# Gets the private Wine prefix ready for the Windows tests:
#   prepare_wine.sh <wine-run.sh> --prefix=DIR <url-sink.exe>
# makes the prefix on first use, starts its wineserver detached from the caller's output
# (a server started by a test holds that test's pipe open, and CTest would count the whole
# run as that test's time; this one ends a minute after its last client), and registers
# the URL sink as the prefix's http/https handler.
set -eu
runner=$1
prefix_option=$2
sink=$3

"$runner" "$prefix_option"
# Fails harmlessly when a server of this prefix is already running.
WINEPREFIX=${prefix_option#--prefix=} WINEARCH=win32 WINEDEBUG=-all wineserver -p60 </dev/null >/dev/null 2>&1 || true
"$runner" "$prefix_option" --url-handler="$sink"
