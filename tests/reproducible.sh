#!/usr/bin/env bash
# Builds the shipped tree of one commit twice, in two fresh clones under folders of
# different paths, the second started later and in another time zone, and checks that
# both give the same mirel3th.dll, its PDB, the release archive and the source archive,
# byte for byte. A tree that is no git checkout of its own (an unpacked source archive)
# is copied instead, without its build/ folder; it makes no source archive.
#   tests/reproducible.sh [COMMIT]     (default HEAD; uncommitted changes are not built)
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(git rev-parse --show-toplevel 2>/dev/null || true)
if [ -n "$top" ] && [ "$(realpath "$top")" = "$(realpath .)" ]; then
    commit=$(git rev-parse --verify "${1:-HEAD}^{commit}")
    version=$(git show "$commit:include/mirel3th.h" | sed -n 's/^#define MIREL3TH_VERSION_TEXT "\(.*\)"$/\1/p')
    sources=build/windows-x86/mirel3th-$version-src.zip
else
    [ $# -eq 0 ] || { echo "reproducible: $PWD is no git checkout of its own, so it has no commit $1" >&2; exit 2; }
    commit=""
    version=$(sed -n 's/^#define MIREL3TH_VERSION_TEXT "\(.*\)"$/\1/p' include/mirel3th.h)
    sources=""
fi
archive=build/windows-x86/mirel3th-$version-win32.zip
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
    if [ -n "$commit" ]; then
        git clone -q --shared --no-checkout . "$folder"
        git -C "$folder" checkout -q --detach "$commit"
    else
        mkdir "$folder"
        tar -cf - --exclude=./build . | tar -xf - -C "$folder"
    fi
    (
        cd "$folder"
        export TZ=$zone CMAKE_BUILD_PARALLEL_LEVEL=$jobs
        unset SOURCE_DATE_EPOCH
        cmake --preset windows-x86 && cmake --build build/windows-x86 --target package
    ) >"$folder.log" 2>&1 || { tail -n 30 "$folder.log" >&2; echo "reproducible: the build in $folder failed" >&2; return 1; }
}

echo "building ${commit:-the tree in $PWD} twice: $first and $second"
build "$first" UTC &
one=$!
sleep 3  # apart on purpose, so that a time written into an output would differ
build "$second" Pacific/Kiritimati &
two=$!
wait "$one"
wait "$two"

same=1
for file in build/windows-x86/bin/mirel3th.dll build/windows-x86/bin/mirel3th.pdb "$archive" ${sources:+"$sources"}; do
    if cmp -s "$first/$file" "$second/$file"; then
        echo "same:   $(sha256sum "$first/$file" | cut -c1-16)…  $(stat -c %s "$first/$file") bytes  $file"
    else
        echo "DIFFER: $file"
        same=0
    fi
done
if [ "$same" = 0 ]; then
    mkdir -p "$work/unpacked/one" "$work/unpacked/two"
    for side in one:"$first" two:"$second"; do
        (cd "$work/unpacked/${side%%:*}" && for zip in "$archive" ${sources:+"$sources"}; do cmake -E tar xf "${side#*:}/$zip"; done)
    done
    diff -r "$work/unpacked/one" "$work/unpacked/two" >&2 || true
    echo "reproducible: the two builds differ" >&2
    exit 1
fi
echo "the two builds are identical"
