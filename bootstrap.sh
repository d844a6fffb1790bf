#!/usr/bin/env bash
# Makes a fresh Debian machine ready to build, test and run mirel3th: the packages the
# build, the tests, the sanitizers, fuzzing and the benchmarks need, and the private Wine
# prefix in build/. Installs only what is missing; quiet when there is nothing to do.
set -euo pipefail
cd "$(dirname "$0")"

packages=(
    cmake ninja-build g++ util-linux zip osslsigncode openssl python3 mono-mcs
    googletest rapidjson-dev nlohmann-json3-dev libsimdjson-dev
    clang libclang-rt-14-dev llvm lld lld-16 clang-tools-14
    g++-mingw-w64-i686-win32 g++-mingw-w64-i686-posix
    wine wine32:i386
)

die() { echo "bootstrap: $*" >&2; exit 1; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"
    elif command -v sudo >/dev/null; then sudo "$@"
    else die "need root (or sudo) to run: $*"
    fi
}

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

command -v dpkg >/dev/null || die "this script needs a Debian-based machine (dpkg, apt-get)"

missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done

if [ ${#missing[@]} -gt 0 ]; then
    echo "bootstrap: installing ${missing[*]}"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        as_root dpkg --add-architecture i386
    fi
    as_root apt-get update -qq || die "apt-get update failed"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null \
        || die "could not install: ${missing[*]} (see apt-get's messages above)"
    for p in "${missing[@]}"; do installed "$p" || die "package $p is still not installed"; done
fi

cmake/wine-run.sh --prefix="$PWD/build/wineprefix" \
    || die "could not create the Wine prefix build/wineprefix"
