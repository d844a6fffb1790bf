#!/usr/bin/env bash
# Compiler and linker launcher of the clang toolchain: runs the command with the paths of
# the build tree (the working folder) and of the source tree written relative to the
# build tree. clang and lld record their whole command lines in the PDB, and CMake hands
# them absolute paths, so without this two build trees of one commit in different
# folders give different PDBs.
#
#   relative-source-paths.sh SOURCE_DIR COMMAND ARGS...
set -euo pipefail
source_dir=$1
shift
build_dir=$PWD
relative=$(realpath --relative-to=. "$source_dir")
args=()
for arg in "$@"; do
    arg=${arg//"$build_dir"/.}
    args+=("${arg//"$source_dir"/$relative}")
done
exec "${args[@]}"
