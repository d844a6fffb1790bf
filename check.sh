#!/usr/bin/env bash
# Runs every test suite on this machine, from nothing: bootstraps it, builds the native
# (with the TarnJson benchmark), sanitizer, fuzz and Windows trees, and runs the native suite, the sanitized
# suite, the fuzz targets (about 20 s each), the Wine suite with the release archive's
# examples, the two-build reproducibility check and smoke runs of the benchmarks
# (TarnJson natively and under Wine, the DLL under Wine), and the demo.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
prefix=$root/build/wineprefix

./bootstrap.sh

jobs=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs
trap 'cmake/wine-run.sh --prefix="$prefix" --stop' EXIT

stage() { printf '\n==== %s ====\n' "$*"; }

stage "native tests"
cmake --workflow --preset native
ctest --preset native -R 'DocumentParse.*/EmptyArray$'  # one test by its name, as the README picks it

stage "native tests with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --workflow --preset native-sanitize

stage "fuzzing the TarnJson round trip and the exports' text logic"
cmake --workflow --preset fuzz
tests/fuzz/run.sh  # each target MIREL_FUZZ_SECONDS (default 20) seconds
tests/fuzz/run.sh --campaign --workers 1 --seconds 2 init_ids  # the long mode works

stage "benchmark smoke run"
build/native/bench/json/tarnjson_bench --smoke
build/native/bench/json/tarnjson_bench --rounds=1 --only=Parse/record/TarnJson  # the profiler's mode

stage "Windows build, the release archive and the Wine suite"
cmake --workflow --preset windows-x86
cmake --workflow --preset windows-x86-tests

stage "reproducible: the shipped tree of this commit built twice, in other folders"
tests/reproducible.sh

stage "Windows benchmark smoke runs"
bench/windows/run.sh --smoke
cmake --workflow --preset windows-x86-bench
cmake/wine-run.sh --prefix="$prefix" build/windows-x86-bench/bin/tarnjson_bench.exe --smoke

stage "the demo, as the README shows it"
./demo.sh
