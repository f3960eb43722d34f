#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests
# without a display, then the GUI and end-to-end tests under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
export QT_QPA_PLATFORM=xcb
unset DISPLAY WAYLAND_DISPLAY
QT_QPA_PLATFORM=offscreen ctest --test-dir build -L unit --output-on-failure -j"$(nproc)"
if QT_QPA_PLATFORM=offscreen ctest --test-dir build -N -L 'gui|e2e' | grep -q 'Total Tests: [1-9]'; then
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --test-dir build -L 'gui|e2e' --output-on-failure
fi
