#!/usr/bin/env bash
# Compiler and linker launcher of the shipped toolchain (README.md beside this file):
# runs the command with the paths of the build tree (the working folder) and of the
# source tree written relative to the build tree. clang and lld record their whole
# command lines in the PDB, and CMake hands them absolute paths, so without this two
# build trees of one commit in different folders give different PDBs.
#
# No switch does it instead. clang 14 has none that leaves its command line out of
# CodeView (clang 16 adds -gno-codeview-command-line, but still names a lambda's member
# functions by its file's absolute path; clang 19 maps that path too). lld 16 and 19
# write their own command line into the PDB's S_ENVBLOCK whatever they are told:
# /pdbsourcepath: sets its folder only, and the .def and map paths CMake hands them stay
# absolute.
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
