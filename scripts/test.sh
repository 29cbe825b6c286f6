#!/usr/bin/env bash
# Installs whatever is missing, checks the C++ files' layout, builds everything and runs every
# test. The tests that need no window run first in an AddressSanitizer +
# UndefinedBehaviorSanitizer build; then the whole suite runs in the normal build; last, the
# Windows stage (scripts/windows-test.sh) cross-builds the same sources, runs the tests and drives
# the window under Wine, and compares the outputs of both systems.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# The layout of every tracked C++ file, by the pinned clang-format-14 that install-deps installs.
bash scripts/check-format.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

cmake -S . -B build-asan -G Ninja -DQUILLON_SANITIZE=ON -DQUILLON_BUILD_GUI=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -LE gui -j "$jobs"

cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs"

bash scripts/windows-test.sh
