#!/usr/bin/env bash
# Builds the core alone (no Qt program) with AddressSanitizer and UBSan into
# build-core-asan/ (or $BUILD_DIR) and runs its unit tests there. Any report
# of either sanitizer fails the test that caused it. Warnings stay warnings
# here: with the sanitizers GCC finds uninitialised values in the standard
# library that are not there; the main build holds the project to no
# warnings. Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
dir=${BUILD_DIR:-build-core-asan}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DWITH_APP=OFF -DWITH_ASAN=ON "$@" >/dev/null
cmake --build "$dir" -j"$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$dir" -L unit --output-on-failure -j"$jobs"
