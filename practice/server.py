#!/usr/bin/python3
"""The practice game's server: serves the portal, the game page and its
scenario, keeps the game's progress across reloads, and records what the
player did.

    /usr/bin/python3 practice/server.py --port 8233 --scenario practice/scenarios/idle.json

Binds 127.0.0.1 only. With --port 0 a free port is chosen. The first line on
stdout is "listening on http://127.0.0.1:PORT/".

Routes:
  GET  /go/?server=33&pid=0   the portal: a frameset, an advertisement frame
                              and the game frame last
  GET  /game/                 the game page (1007 x 635 canvas)
  GET  /game/<file>           the page's scripts and font
  GET  /api/state             {"state": saved progress or null, "scenario": ...,
                               "elapsedMs": real ms since the scenario started}
  POST /api/state             saves the progress (a JSON object)
  POST /api/event             appends one event (a JSON object) to the record
  GET  /api/record            {"events": [...], "summary": {...}}
  POST /api/reset             forgets progress and record; a JSON body, when
                              given, is the new scenario
  The scenario's "maintenanceMs" (scaled by its time scale): for that long
  after the scenario starts, the game page is the server's maintenance
  notice, a page without the game.
  POST /api/outage            {"on": true} takes the game off the air: every
                              route but this one and /api/record closes the
                              connection without an answer (the browser's
                              "empty response"), as a server that has gone
                              away; {"on": false} serves again
"""
import argparse
import json
import os
import sys
import threading
import time
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

HERE = os.path.dirname(os.path.abspath(__file__))
WWW = os.path.join(HERE, "www")
MAX_BODY = 1 << 20
STATIC_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".json": "application/json; charset=utf-8",
}
PORTAL = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>游戏入口</title></head>
<frameset rows="60,*" frameborder="0">
<frame name="ad" src="/ad/" scrolling="no">
<frame name="game" src="{game}" scrolling="no">
</frameset>
</html>
"""
MAINTENANCE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>服务器维护</title></head>
<body style="margin:0;background:#1d2b3a;color:#e0e0e0;font:18px sans-serif;text-align:center">
<p style="margin-top:200px">服务器维护中，请稍后再来</p>
</body></html>
"""
AD = """<!DOCTYPE html>
<html><head><meta charset="utf-8"></head>
<body style="margin:0;background:#f4d03f;font:16px sans-serif;text-align:center">
广告：欢迎来到游戏，点击这里领取幸运奖励
</body></html>
"""


class Game:
    """The scenario, the saved progress and the record, behind one lock."""

    def __init__(self, scenario, time_scale):
        self.lock = threading.Lock()
        self.time_scale = time_scale
        self.outage = False
        self.reset(scenario)

    def set_outage(self, on):
        with self.lock:
            self.outage = on

    def in_outage(self):
        with self.lock:
            return self.outage

    def reset(self, scenario):
        if self.time_scale is not None:
            scenario = dict(scenario, timeScale=self.time_scale)
        with self.lock:
            self.scenario = scenario
            self.state = None
            self.events = []
            self.started = time.monotonic()

    def in_maintenance(self):
        with self.lock:
            scale = self.scenario.get("timeScale") or 1
            until = float(self.scenario.get("maintenanceMs") or 0) * scale / 1000
            return time.monotonic() - self.started < until

    def snapshot(self):
        with self.lock:
            return {
                "state": self.state,
                "scenario": self.scenario,
                "elapsedMs": int((time.monotonic() - self.started) * 1000),
            }

    def save(self, state):
        with self.lock:
            self.state = state

    def add_event(self, event):
        with self.lock:
            event["serverMs"] = int((time.monotonic() - self.started) * 1000)
            self.events.append(event)

    def record(self):
        with self.lock:
            events = list(self.events)
        return {"events": events, "summary": summarise(events)}


def summarise(events):
    clicks = [e for e in events if e.get("type") == "click"]
    quests = {}
    for e in events:
        if e.get("type") == "quest":
            q = quests.setdefault(e.get("quest"), {"handedIn": 0, "finished": False, "done": 0})
            q["done"] = e.get("done", q["done"])
            if e.get("what") in ("handed-in", "round"):
                q["handedIn"] += 1
            if e.get("what") == "finished":
                q["finished"] = True
    return {
        "clicks": len(clicks),
        "missedClicks": sum(1 for e in clicks if e.get("hit") is None),
        "quests": quests,
        "chores": [e.get("chore") for e in events if e.get("type") == "chore"],
        "dug": [e.get("colour") for e in events if e.get("type") == "dig"],
        "taken": [e.get("colour") for e in events if e.get("type") == "take"],
        "vault": [e.get("what") for e in events if e.get("type") == "vault"],
        "loads": sum(1 for e in events if e.get("type") == "load"),
    }


class Handler(BaseHTTPRequestHandler):
    server_version = "PracticeGame/1"
    game = None
    verbose = False

    def log_message(self, fmt, *args):
        if self.verbose:
            super().log_message(fmt, *args)

    def send_body(self, status, body, content_type):
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(data)

    def send_json(self, value, status=HTTPStatus.OK):
        self.send_body(status, json.dumps(value, ensure_ascii=False), "application/json; charset=utf-8")

    def send_error_text(self, status, message):
        self.send_body(status, message + "\n", "text/plain; charset=utf-8")

    def read_json_object(self, allow_empty=False):
        """The request body as a JSON object; None after an error reply."""
        try:
            length = int(self.headers.get("Content-Length", "0"))
        except ValueError:
            length = -1
        if length < 0 or length > MAX_BODY:
            self.send_error_text(HTTPStatus.REQUEST_ENTITY_TOO_LARGE, "body missing or too large")
            return None
        raw = self.rfile.read(length)
        if allow_empty and not raw.strip():
            return {}
        try:
            value = json.loads(raw.decode("utf-8"))
        except (UnicodeDecodeError, json.JSONDecodeError) as e:
            self.send_error_text(HTTPStatus.BAD_REQUEST, "body is not JSON: %s" % e)
            return None
        if not isinstance(value, dict):
            self.send_error_text(HTTPStatus.BAD_REQUEST, "body must be a JSON object")
            return None
        return value

    def refused(self, path):
        """During an outage: no answer at all, the connection just closes.
        The control routes (the outage switch, the record) stay up."""
        if path in ("/api/outage", "/api/record") or not self.game.in_outage():
            return False
        self.close_connection = True
        return True

    def do_GET(self):
        path = urlsplit(self.path).path
        if self.refused(path):
            return
        if path in ("/", "/go", "/go/"):
            port = self.server.server_address[1]
            self.send_body(HTTPStatus.OK, PORTAL.format(game="http://127.0.0.1:%d/game/" % port),
                           "text/html; charset=utf-8")
        elif path in ("/ad", "/ad/"):
            self.send_body(HTTPStatus.OK, AD, "text/html; charset=utf-8")
        elif path in ("/game", "/game/"):
            if self.game.in_maintenance():
                self.send_body(HTTPStatus.OK, MAINTENANCE, "text/html; charset=utf-8")
            else:
                self.send_static("index.html")
        elif path.startswith("/game/"):
            self.send_static(path[len("/game/"):])
        elif path == "/api/state":
            self.send_json(self.game.snapshot())
        elif path == "/api/record":
            self.send_json(self.game.record())
        else:
            self.send_error_text(HTTPStatus.NOT_FOUND, "not found")

    def send_static(self, name):
        # Only the page's own files: plain names, no folders.
        ext = os.path.splitext(name)[1]
        if "/" in name or "\\" in name or name.startswith(".") or ext not in STATIC_TYPES:
            self.send_error_text(HTTPStatus.NOT_FOUND, "not found")
            return
        try:
            with open(os.path.join(WWW, name), "rb") as f:
                data = f.read()
        except OSError:
            self.send_error_text(HTTPStatus.NOT_FOUND, "not found")
            return
        self.send_body(HTTPStatus.OK, data, STATIC_TYPES[ext])

    def do_POST(self):
        path = urlsplit(self.path).path
        if self.refused(path):
            return
        if path == "/api/state":
            value = self.read_json_object()
            if value is not None:
                self.game.save(value)
                self.send_json({"ok": True})
        elif path == "/api/event":
            value = self.read_json_object()
            if value is not None:
                self.game.add_event(value)
                self.send_json({"ok": True})
        elif path == "/api/reset":
            value = self.read_json_object(allow_empty=True)
            if value is not None:
                self.game.reset(value or self.game.scenario)
                self.send_json({"ok": True})
        elif path == "/api/outage":
            value = self.read_json_object()
            if value is None:
                return
            if not isinstance(value.get("on"), bool):
                self.send_error_text(HTTPStatus.BAD_REQUEST, 'body must be {"on": true} or {"on": false}')
                return
            self.game.set_outage(value["on"])
            self.send_json({"ok": True, "on": value["on"]})
        else:
            self.send_error_text(HTTPStatus.NOT_FOUND, "not found")


def load_scenario(path):
    if not path:
        return {}
    try:
        with open(path, encoding="utf-8") as f:
            value = json.load(f)
    except (OSError, ValueError) as e:
        raise SystemExit("practice server: cannot read scenario %s: %s" % (path, e))
    if not isinstance(value, dict):
        raise SystemExit("practice server: scenario %s is not a JSON object" % path)
    return value


def main(argv=None):
    parser = argparse.ArgumentParser(description="Serves the practice game on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=8233, help="port to listen on; 0 picks a free one")
    parser.add_argument("--scenario", help="scenario JSON file (starting state and timed events)")
    parser.add_argument("--time-scale", type=float, help="overrides the scenario's time scale")
    parser.add_argument("--verbose", action="store_true", help="log every request on stderr")
    args = parser.parse_args(argv)
    if args.time_scale is not None and args.time_scale <= 0:
        parser.error("--time-scale must be positive")
    if not 0 <= args.port <= 65535:
        parser.error("--port must be 0 to 65535")

    Handler.game = Game(load_scenario(args.scenario), args.time_scale)
    Handler.verbose = args.verbose
    try:
        httpd = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    except OSError as e:
        raise SystemExit("practice server: cannot listen on 127.0.0.1:%d: %s" % (args.port, e))
    httpd.daemon_threads = True
    print("listening on http://127.0.0.1:%d/" % httpd.server_address[1], flush=True)
    try:
        httpd.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        httpd.server_close()


if __name__ == "__main__":
    main(sys.argv[1:])
