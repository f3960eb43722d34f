#!/usr/bin/env bash
# Renders the program's icon (dist/webgame-assistant.svg) into the PNG sizes
# of the hicolor theme, dist/icons/SIZE/webgame-assistant.png. Run after
# changing the SVG; the PNGs are kept in the tree so that a build needs no
# SVG renderer. Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../dist"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "icons/$size"
    rsvg-convert -w "$size" -h "$size" webgame-assistant.svg -o "icons/$size/webgame-assistant.png"
done
