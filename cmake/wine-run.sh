#!/bin/sh
# Runs Windows programs under Wine in the project's private prefix, never ~/.wine.
#
#   wine-run.sh --prefix=DIR [--url-handler=EXE] [PROGRAM ARGS...]
#   wine-run.sh --prefix=DIR --stop
#
# The prefix is made on first use (wineboot -i, graphics driver "null" so windows work
# without an X server). --url-handler registers EXE as the prefix's http/https handler
# (EXE --register, as the URL sink does it).
set -eu

prefix=""
handler=""
stop=0
while [ $# -gt 0 ]; do
    case "$1" in
        --prefix=*) prefix=${1#--prefix=} ;;
        --url-handler=*) handler=${1#--url-handler=} ;;
        --stop) stop=1 ;;
        *) break ;;
    esac
    shift
done
[ -n "$prefix" ] || { echo "wine-run.sh: --prefix=DIR is required" >&2; exit 2; }

export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32
# Wine turns Windows names into Unix ones through the locale's character set: where that
# is ASCII (LANG unset, C, POSIX), a file or folder whose name goes beyond ASCII cannot be
# made. C.UTF-8 is on every Debian system, and gives the same Windows locale (en-US) as C.
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

if [ "$stop" = 1 ]; then
    [ -d "$prefix" ] && wineserver -k 2>/dev/null || true
    exit 0
fi

if [ ! -f "$prefix/.mirel-ready" ]; then
    mkdir -p "$(dirname "$prefix")"
    (
        flock 9
        if [ ! -f "$prefix/.mirel-ready" ]; then
            rm -rf "$prefix"
            wineboot -i >/dev/null 2>&1
            wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
            wineserver -w
            [ -f "$prefix/system.reg" ] || { echo "wine-run.sh: could not create the Wine prefix $prefix" >&2; exit 1; }
            touch "$prefix/.mirel-ready"
        fi
    ) 9>"$prefix.lock"
fi

if [ -n "$handler" ]; then
    # The sink registers itself, in this prefix only. Its output goes to a file: the
    # processes Wine starts beside it would hold a pipe open for as long as they run.
    said="$prefix/.url-handler.log"
    wine "$handler" --register </dev/null >"$said" 2>&1 \
        || { cat "$said" >&2; echo "wine-run.sh: $handler --register failed" >&2; exit 1; }
fi

[ $# -gt 0 ] || exit 0
exec wine "$@"
