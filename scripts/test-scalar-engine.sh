#!/usr/bin/env bash
# Runs the unit tests with the engine's vector kernels forced off
# (WEBGAME_VISION_TARGET=scalar): every search, in every test, goes through
# the plain C++ kernels, as on a processor without SSE2 or AVX2 code paths.
# The engine's own tests still run each target; those wider than scalar are
# skipped with a line saying so. Uses the build folder given (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
if [ ! -f "$dir/CTestTestfile.cmake" ]; then
    echo "test-scalar-engine: no tests in $dir (built?)" >&2
    exit 2
fi
WEBGAME_VISION_TARGET=scalar QT_QPA_PLATFORM=offscreen \
    ctest --test-dir "$dir" -L unit --output-on-failure -j"$(nproc)"
