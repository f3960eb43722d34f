#!/usr/bin/env bash
# The main command: installs what is missing, builds, starts the practice
# game on a free port of 127.0.0.1 and the program with its address bar at
# the practice portal (press 智能去广告 to drop the advertisement frame). The
# server stops when the program ends.
#
# Without a display it plays a demonstration under Xvfb instead: the idle
# assistant over a practice scenario, then the treasure digger, at a fast
# time scale, printing the status texts and ending with a summary of what the
# practice game recorded. Screenshots of the window go to
# ${TMPDIR:-/tmp}/webgame-demo-screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
app=build/app/webgame-assistant

if [ -z "${DISPLAY:-}" ]; then
    shots="${TMPDIR:-/tmp}/webgame-demo-screenshots"
    rm -rf "$shots"
    exec xvfb-run -a -s "-screen 0 1280x1024x24" \
        /usr/bin/python3 practice/demo.py "$app" --screenshots "$shots" --no-display
fi

log=$(mktemp)
/usr/bin/python3 practice/server.py --port 0 --scenario practice/scenarios/idle.json --time-scale 1 >"$log" &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 50); do
    grep -q "^listening on " "$log" && break
    sleep 0.1
done
url=$(sed -n 's/^listening on //p' "$log")
[ -n "$url" ] || { echo "the practice game did not start" >&2; exit 1; }
echo "practice game at ${url}go/?server=33&pid=0"
"$app" --url "${url}go/?server=33&pid=0" || true
