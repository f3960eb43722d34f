#!/usr/bin/python3
"""End-to-end: the page tools fetch with the browser's session.

    session_portal_test.py APP

The recording server of tests/web serves its portal's frameset only to a
request that carries the cookie the portal's own script set in the browser.
The program shows the portal, the user presses 智能去广告: the program's fetch
must carry the cookie, find the frameset and show its last frame alone.
"""
import json
import os
import subprocess
import sys
import time
import unittest
import urllib.request

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "practice"))
import driver  # noqa: E402

APP = None
SERVER = os.path.join(ROOT, "tests", "web", "recording_server.py")
FETCHER_AGENT = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"


def header(record, name):
    return next((v for k, v in record["headers"] if k.lower() == name.lower()), "")


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = condition()
        if found:
            return found
        time.sleep(0.3)
    return None


class SessionPortal(unittest.TestCase):
    def setUp(self):
        self.server = subprocess.Popen([sys.executable, SERVER, "300"], stdout=subprocess.PIPE, text=True)
        self.addCleanup(self.stop_server)
        self.base = "http://127.0.0.1:%s" % self.server.stdout.readline().strip()

    def stop_server(self):
        self.server.terminate()
        self.server.wait(timeout=10)
        self.server.stdout.close()

    def log(self):
        with urllib.request.urlopen(self.base + "/log", timeout=10) as r:
            return [e for e in json.load(r) if e["path"] != "/log"]

    def requests(self, path, agent=None):
        return [e for e in self.log() if e["path"] == path and
                (agent is None or header(e, "User-Agent") == agent)]

    def test_frameset_served_with_the_browsers_cookie(self):
        run_dir = driver.prepare_run_dir()
        program = driver.Program(APP, run_dir, self.base + "/session/portal", None, 1.0)
        self.addCleanup(program.stop)

        # The portal's script set the cookie and the browser sends it.
        sent = wait_for(lambda: [e for e in self.requests("/session/pixel")
                                 if "session=s3cret" in header(e, "Cookie")], 60)
        self.assertTrue(sent, "the browser did not take the portal's cookie: %s" % self.log())
        time.sleep(1.0)

        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                 str(program.proc.pid), "--name", "."],
                                capture_output=True, text=True, timeout=30).stdout.split()
        self.assertTrue(window, "no window of the program")
        # 智能去广告 sits at client (930, 0), 73 x 24; the client area starts
        # below the menu bar.
        subprocess.run(["xdotool", "mousemove", "--window", window[0], "966", "34", "click", "1"], check=True)

        fetched = wait_for(lambda: self.requests("/session/portal", FETCHER_AGENT), 30)
        self.assertTrue(fetched, "the program did not fetch the portal")
        print("the server received from the fetcher: %s" % json.dumps(fetched[0], ensure_ascii=False), flush=True)
        self.assertIn("session=s3cret", header(fetched[0], "Cookie"))
        shown = wait_for(lambda: [e for e in self.requests("/session/game")
                                  if header(e, "User-Agent") != FETCHER_AGENT], 30)
        messages = [line for _, line in program.trace if line.startswith("message ")]
        self.assertTrue(shown, "the last frame was not shown alone; messages: %s" % messages)
        self.assertEqual(messages, [])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: session_portal_test.py APP")
    APP = sys.argv[1]
    unittest.main(argv=[sys.argv[0]])
