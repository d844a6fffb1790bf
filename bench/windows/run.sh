#!/usr/bin/env bash
# Runs mirel3th_bench.exe under Wine against a product build tree's mirel3th.dll and
# development mirelcore.dll, in a private prefix inside that build tree, with the url
# sink registered as the prefix's https handler so that every navigation reaches it.
#
#   bench/windows/run.sh [--build=DIR] [--smoke]
#
# DIR defaults to build/windows-x86 (cmake --workflow --preset windows-x86).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/windows-x86
bench_args=()
for arg in "$@"; do
    case "$arg" in
        --build=*) build=$(cd "${arg#--build=}" && pwd) ;;
        --smoke) bench_args+=(--smoke) ;;
        *) echo "usage: $0 [--build=DIR] [--smoke]" >&2; exit 2 ;;
    esac
done

wine_run=$root/cmake/wine-run.sh
prefix=$build/bench-wineprefix
for file in mirel3th.dll mirelcore.dll mirel3th_bench.exe mirel-url-sink.exe; do
    [ -f "$build/bin/$file" ] || { echo "run.sh: $build/bin/$file is missing; build the windows-x86 preset first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/mirel3th-bench.XXXXXX")
trap '"$wine_run" --prefix="$prefix" --stop; rm -rf "$work"' EXIT

# The bench loads both DLLs from its own folder; the component reads mirelcore.json
# beside itself.
cp "$build/bin/mirel3th.dll" "$build/bin/mirelcore.dll" "$build/bin/mirel3th_bench.exe" "$work/"
cat >"$work/mirelcore.json" <<'JSON'
{
  "account": {
    "passport": "bench.member",
    "email": "bench.member@example.test",
    "endtime": {"wYear": 2027, "wMonth": 6, "wDay": 30, "wHour": 23, "wMinute": 59, "wSecond": 59},
    "tier": "gold"
  },
  "sessionId": "q7Vd+3kLp/Zw0A=="
}
JSON

"$wine_run" --prefix="$prefix" --url-handler="$build/bin/mirel-url-sink.exe"
MIREL_URL_LOG=$(WINEPREFIX=$prefix WINEDEBUG=-all winepath -w "$work/urls.log")
export MIREL_URL_LOG
unset MIRELCORE_CONFIG MIRELCORE_LOG MIREL3TH_TRACE

"$wine_run" --prefix="$prefix" "$work/mirel3th_bench.exe" "${bench_args[@]}"
