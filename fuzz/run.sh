#!/usr/bin/env bash
# Builds the patch reader fuzzer with clang in its own build directory and runs it for a
# bounded time (PLENNA_FUZZ_SECONDS, default 60) from the committed seed corpus of valid
# version 1, 2 and 3 texts. Fails when the fuzzer finds a crash; the input is left in
# build-fuzz/crashes/ and belongs in tests/patch/regressions/ once fixed.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-fuzz
seconds=${PLENNA_FUZZ_SECONDS:-60}
jobs=$(( $(nproc) < 3 ? $(nproc) : 3 ))

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DPLENNA_FUZZ=ON -DPLENNA_WITH_JUCE=OFF -DPLENNA_TESTS=OFF -DPLENNA_BENCHMARKS=OFF
cmake --build "$build" --target patch_reader_fuzzer -j "$jobs"

mkdir -p fuzz/corpus-work "$build/crashes"
# The reader's complaints about damaged input would flood the log: stderr is closed
# for the target (sanitizer and fuzzer reports still appear).
"$build/fuzz/patch_reader_fuzzer" -max_total_time="$seconds" -max_len=16384 -close_fd_mask=2 \
  -artifact_prefix="$build/crashes/" -print_final_stats=1 fuzz/corpus-work fuzz/corpus
