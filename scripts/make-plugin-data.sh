#!/usr/bin/env bash
# Makes Plugin/win.txt, Plugin/xp.txt and the pictures the routines look for
# from page shots of the practice game, with the project's dictionary maker,
# then checks them against fresh shots. Needs the tools built (pageshot with
# the program, dictmaker); runs under Xvfb when there is no display.
#   scripts/make-plugin-data.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
pageshot="$build/tools/pageshot/pageshot"
dictmaker="$build/tools/dictmaker/dictmaker"
for tool in "$pageshot" "$dictmaker"; do
    [ -x "$tool" ] || { echo "missing $tool: build the project first (scripts/build.sh)" >&2; exit 2; }
done
run=()
[ -n "${DISPLAY:-}" ] || run=(xvfb-run -a -s "-screen 0 1280x1024x24")
export QT_QPA_PLATFORM=xcb
"${run[@]}" /usr/bin/python3 practice/plugin_data.py make --pageshot "$pageshot" --dictmaker "$dictmaker" --plugin Plugin
"${run[@]}" /usr/bin/python3 practice/plugin_data.py check --pageshot "$pageshot" --dictmaker "$dictmaker" --plugin Plugin
