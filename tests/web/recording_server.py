#!/usr/bin/env python3
"""A small HTTP server for the fetcher's tests, on 127.0.0.1 only.

It prints its port on the first line of stdout, answers every method (in any
letter case) and ends by itself after a minute and a half, or after the
number of seconds given as its argument. Paths:
  /echo...      the request as JSON: method, path (the request target as
                sent), version, headers (in order), body
  /log          every request received so far, as a JSON list of the same
  /zero         a body with a zero byte inside
  /big          a body of 5 MiB
  /hang         accepts and never answers
  /redirect     302 to /echo/after-redirect
  /redirect-post/CODE
                the status CODE (301, 302, 303, 307, 308) to /echo/after-CODE
  /page/NAME    the file NAME from the pages folder beside this script,
                with the charset given by ?charset=... in the Content-Type
  /session/portal
                a frameset whose last frame is /session/game, but only to a
                request with the cookie session=s3cret; without it a page
                whose script sets that cookie and then loads /session/pixel
                (which shows that the browser sends it), with no frameset
  /session/...  a small page
"""
import json
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from http.cookies import SimpleCookie
from urllib.parse import urlsplit, parse_qs

PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages")
LOG = []
LOG_LOCK = threading.Lock()

SESSION_FRAMESET = b"""<html><frameset rows="40,*">
<frame src="/session/advert">
<frame src="/session/game">
</frameset></html>"""
SESSION_LOGIN = b"""<html><body>login
<script>
document.cookie = "session=s3cret; path=/";
new Image().src = "/session/pixel";
</script>
</body></html>"""


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def __getattr__(self, name):
        if name.startswith("do_"):
            return self.answer
        raise AttributeError(name)

    def send_body(self, body, content_type="text/plain", status=200, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        url = urlsplit(self.path)
        record = {
            "method": self.command,
            "path": self.path,
            "version": self.request_version,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body": body.decode("latin-1"),
        }
        with LOG_LOCK:
            LOG.append(record)
        if url.path.startswith("/echo"):
            self.send_body(json.dumps(record).encode(), "application/json",
                           extra=[("X-Test", "recorded")])
        elif url.path == "/log":
            with LOG_LOCK:
                self.send_body(json.dumps(LOG).encode(), "application/json")
        elif url.path.startswith("/redirect-post/"):
            code = int(url.path.rsplit("/", 1)[1])
            self.send_body(b"moved", status=code, extra=[("Location", "/echo/after-%d" % code)])
        elif url.path == "/session/portal":
            cookies = SimpleCookie(self.headers.get("Cookie") or "")
            if "session" in cookies and cookies["session"].value == "s3cret":
                self.send_body(SESSION_FRAMESET, "text/html; charset=utf-8")
            else:
                self.send_body(SESSION_LOGIN, "text/html; charset=utf-8")
        elif url.path.startswith("/session/"):
            self.send_body(b"<html><body style='background:#24352c'>game</body></html>",
                           "text/html")
        elif url.path == "/zero":
            self.send_body(b"before\x00after")
        elif url.path == "/big":
            chunk = bytes(range(1, 256)) * 4
            total = 5 * 1024 * 1024
            data = (chunk * (total // len(chunk) + 1))[:total]
            self.send_body(data, "application/octet-stream")
        elif url.path == "/hang":
            time.sleep(60)
        elif url.path == "/redirect":
            self.send_body(b"", status=302, extra=[("Location", "/echo/after-redirect")])
        elif url.path.startswith("/page/"):
            name = os.path.basename(url.path[len("/page/"):])
            charset = parse_qs(url.query).get("charset", [""])[0]
            try:
                with open(os.path.join(PAGES, name), "rb") as f:
                    data = f.read()
            except OSError:
                self.send_body(b"missing", status=404)
                return
            ctype = "text/html" + ("; charset=" + charset if charset else "")
            self.send_body(data, ctype)
        else:
            self.send_body(b"not found", status=404)


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    lifetime = float(sys.argv[1]) if len(sys.argv) > 1 else 90
    threading.Timer(lifetime, server.shutdown).start()
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
