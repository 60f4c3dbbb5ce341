#!/usr/bin/env bash
# Builds Plenna and runs every test: the full build (with JUCE), a second build of
# the unit tests under AddressSanitizer and UndefinedBehaviorSanitizer, a third of the
# editor and toolkit tests (label gui) under both with JUCE, the threaded tests under
# ThreadSanitizer, and a bounded fuzzing run of the patch reader.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLENNA_SANITIZE=ON \
  -DPLENNA_WITH_JUCE=OFF -DPLENNA_BENCHMARKS=OFF
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900 -LE no-sanitize

# The editor's lifetime faults (a deferred step after its component is gone, a menu
# action after its editor) show only with JUCE built under the sanitizers too. Debug:
# JUCE compiles fastest unoptimised, and this tree builds nothing but the gui tests.
cmake -S . -B build-asan-gui -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLENNA_SANITIZE=ON \
  -DPLENNA_WITH_JUCE=ON -DPLENNA_BENCHMARKS=OFF
cmake --build build-asan-gui -j "$jobs" --target plenna_gui_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan-gui --output-on-failure -j "$jobs" --timeout 900 -L gui -LE "juce-hosting|no-sanitize"

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLENNA_TSAN=ON \
  -DPLENNA_WITH_JUCE=OFF -DPLENNA_BENCHMARKS=OFF
cmake --build build-tsan -j "$jobs" --target plenna_threads_tests
ctest --test-dir build-tsan --output-on-failure -j "$jobs" --timeout 900 -L threads

if [ -x fuzz/run.sh ]; then
  fuzz/run.sh
fi
