#!/usr/bin/env bash
# Builds the shipped tree of one commit twice, in two fresh clones under folders of
# different paths, the second started later and in another time zone, and checks that
# both give the same mirel3th.dll, its PDB, the release archive and the source archive,
# byte for byte.
#   tests/reproducible.sh [COMMIT]     (default HEAD; uncommitted changes are not built)
set -euo pipefail
cd "$(dirname "$0")/.."
commit=$(git rev-parse --verify "${1:-HEAD}^{commit}")
version=$(git show "$commit:include/mirel3th.h" | sed -n 's/^#define MIREL3TH_VERSION_TEXT "\(.*\)"$/\1/p')
archive=build/windows-x86/mirel3th-$version-win32.zip
sources=build/windows-x86/mirel3th-$version-src.zip
jobs=$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))

work=$(mktemp -d "${TMPDIR:-/tmp}/mirel3th-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
first=$work/one
second=$work/a/second/folder/of/another/length

# build FOLDER TZ: a clean product build of the commit and its archive; the log stays
# in the folder.
build() {
    local folder=$1 zone=$2
    mkdir -p "$(dirname "$folder")"
    git clone -q --shared --no-checkout . "$folder"
    git -C "$folder" checkout -q --detach "$commit"
    (
        cd "$folder"
        export TZ=$zone CMAKE_BUILD_PARALLEL_LEVEL=$jobs
        unset SOURCE_DATE_EPOCH
        cmake --preset windows-x86 && cmake --build build/windows-x86 --target package
    ) >"$folder.log" 2>&1 || { tail -n 30 "$folder.log" >&2; echo "reproducible: the build in $folder failed" >&2; return 1; }
}

echo "building $commit twice: $first and $second"
build "$first" UTC &
one=$!
sleep 3
build "$second" Pacific/Kiritimati &
two=$!
wait "$one"
wait "$two"

same=1
for file in build/windows-x86/bin/mirel3th.dll build/windows-x86/bin/mirel3th.pdb "$archive" "$sources"; do
    if cmp -s "$first/$file" "$second/$file"; then
        echo "same:   $(sha256sum "$first/$file" | cut -c1-16)…  $(stat -c %s "$first/$file") bytes  $file"
    else
        echo "DIFFER: $file"
        same=0
    fi
done
if [ "$same" = 0 ]; then
    mkdir -p "$work/unpacked/one" "$work/unpacked/two"
    (cd "$work/unpacked/one" && cmake -E tar xf "$first/$archive" && cmake -E tar xf "$first/$sources")
    (cd "$work/unpacked/two" && cmake -E tar xf "$second/$archive" && cmake -E tar xf "$second/$sources")
    diff -r "$work/unpacked/one" "$work/unpacked/two" >&2 || true
    echo "reproducible: the two builds differ" >&2
    exit 1
fi
echo "the two builds are identical"
