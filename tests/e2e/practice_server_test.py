#!/usr/bin/python3
"""The practice server: portal, game files, saved progress, the record, and
its answers to bad requests. Talks to the server on 127.0.0.1 only."""
import http.client
import json
import os
import re
import subprocess
import sys
import unittest
import urllib.error
import urllib.request

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SERVER = os.path.join(ROOT, "practice", "server.py")


def request(url, body=None, method=None):
    data = body.encode("utf-8") if isinstance(body, str) else body
    req = urllib.request.Request(url, data=data, method=method or ("POST" if data is not None else "GET"))
    try:
        with urllib.request.urlopen(req, timeout=10) as r:
            return r.status, r.read().decode("utf-8"), r.headers.get("Content-Type", "")
    except urllib.error.HTTPError as e:
        return e.code, e.read().decode("utf-8"), e.headers.get("Content-Type", "")


class ServerTest(unittest.TestCase):
    scenario = {"timeScale": 0.5, "quests": {"sect": {"done": 3}}, "events": [{"at": 1000, "type": "shake"}]}

    @classmethod
    def setUpClass(cls):
        cls.scenario_file = os.path.join(os.environ.get("TMPDIR", "/tmp"), "practice-test-%d.json" % os.getpid())
        with open(cls.scenario_file, "w", encoding="utf-8") as f:
            json.dump(cls.scenario, f)
        cls.proc = subprocess.Popen([sys.executable, SERVER, "--port", "0", "--scenario", cls.scenario_file],
                                    stdout=subprocess.PIPE, text=True)
        line = cls.proc.stdout.readline()
        m = re.match(r"listening on http://127\.0\.0\.1:(\d+)/", line)
        if not m:
            cls.proc.kill()
            raise AssertionError("server did not start: %r" % line)
        cls.port = int(m.group(1))
        cls.base = "http://127.0.0.1:%d" % cls.port

    @classmethod
    def tearDownClass(cls):
        cls.proc.terminate()
        cls.proc.wait(timeout=10)
        os.unlink(cls.scenario_file)

    def setUp(self):
        request(self.base + "/api/reset", "")

    def test_portal_is_a_frameset_whose_last_frame_is_the_game(self):
        status, page, _ = request(self.base + "/go/?server=33&pid=0")
        self.assertEqual(status, 200)
        start = page.lower().index("<frameset")
        end = page.lower().index("</frameset>", start)
        section = page[start:end]
        sources = re.findall(r'src="([^"]*)"', section, re.I)
        self.assertGreaterEqual(len(sources), 2, "an advertisement frame and the game frame")
        self.assertEqual(sources[-1], "http://127.0.0.1:%d/game/" % self.port)
        status, game, ctype = request(sources[-1])
        self.assertEqual(status, 200)
        self.assertIn("text/html", ctype)
        self.assertIn('<canvas id="game" width="1007" height="635">', game)
        self.assertNotIn("<frameset", game.lower(), "the game page itself has no frameset")

    def test_game_files_are_served_and_nothing_else(self):
        cases = [
            ("/game/game.js", 200), ("/game/font.json", 200), ("/game/index.html", 200),
            ("/game/../server.py", 404), ("/game/%2e%2e/server.py", 404), ("/game/.hidden.js", 404),
            ("/game/server.py", 404), ("/game/missing.js", 404), ("/nothing", 404),
        ]
        for path, want in cases:
            with self.subTest(path=path):
                self.assertEqual(request(self.base + path)[0], want)

    def test_state_starts_empty_with_the_scenario_and_keeps_what_is_saved(self):
        reply = json.loads(request(self.base + "/api/state")[1])
        self.assertIsNone(reply["state"])
        self.assertEqual(reply["scenario"]["quests"]["sect"]["done"], 3)
        self.assertGreaterEqual(reply["elapsedMs"], 0)
        saved = {"quests": {"sect": {"done": 4}}, "fired": [0]}
        self.assertEqual(request(self.base + "/api/state", json.dumps(saved))[0], 200)
        self.assertEqual(json.loads(request(self.base + "/api/state")[1])["state"], saved)

    def test_record_summarises_clicks_quests_chores_and_digs(self):
        events = [
            {"type": "click", "x": 10, "y": 20, "button": "left", "hit": None},
            {"type": "click", "x": 842, "y": 113, "button": "left", "hit": "hud:daily"},
            {"type": "quest", "quest": "帮派任务", "what": "handed-in", "done": 1, "total": 1},
            {"type": "quest", "quest": "帮派任务", "what": "finished", "done": 1, "total": 1},
            {"type": "chore", "chore": "login1"},
            {"type": "dig", "colour": "1b6928"},
            {"type": "take", "colour": "2f584a"},
        ]
        for e in events:
            self.assertEqual(request(self.base + "/api/event", json.dumps(e))[0], 200)
        record = json.loads(request(self.base + "/api/record")[1])
        self.assertEqual(len(record["events"]), len(events))
        summary = record["summary"]
        self.assertEqual(summary["clicks"], 2)
        self.assertEqual(summary["missedClicks"], 1)
        self.assertEqual(summary["quests"]["帮派任务"], {"handedIn": 1, "finished": True, "done": 1})
        self.assertEqual(summary["chores"], ["login1"])
        self.assertEqual(summary["dug"], ["1b6928"])
        self.assertEqual(summary["taken"], ["2f584a"])

    def test_bad_bodies_are_refused_and_change_nothing(self):
        request(self.base + "/api/state", json.dumps({"keep": True}))
        for body in ["not json", "[1, 2]", "\"text\"", "\xff"]:
            with self.subTest(body=body):
                self.assertEqual(request(self.base + "/api/state", body.encode("latin-1"))[0], 400)
                self.assertEqual(request(self.base + "/api/event", body.encode("latin-1"))[0], 400)
        self.assertEqual(json.loads(request(self.base + "/api/state")[1])["state"], {"keep": True})
        self.assertEqual(json.loads(request(self.base + "/api/record")[1])["events"], [])

    def test_reset_with_a_body_replaces_the_scenario(self):
        request(self.base + "/api/event", json.dumps({"type": "load"}))
        request(self.base + "/api/reset", json.dumps({"quests": {"guild": {"done": 1}}}))
        reply = json.loads(request(self.base + "/api/state")[1])
        self.assertEqual(reply["scenario"], {"quests": {"guild": {"done": 1}}})
        self.assertEqual(json.loads(request(self.base + "/api/record")[1])["events"], [])
        request(self.base + "/api/reset", json.dumps(self.scenario))

    def test_maintenance_serves_a_page_without_the_game_for_its_time(self):
        # 400 ms of maintenance at the scenario's time scale 0.5: 200 ms.
        self.addCleanup(request, self.base + "/api/reset", json.dumps(self.scenario))
        request(self.base + "/api/reset", json.dumps(dict(self.scenario, maintenanceMs=400)))
        status, body, _ = request(self.base + "/game/")
        self.assertEqual(status, 200)
        self.assertIn("服务器维护中", body)
        self.assertNotIn("game.js", body)
        import time
        time.sleep(0.3)
        status, body, _ = request(self.base + "/game/")
        self.assertEqual(status, 200)
        self.assertIn("game.js", body)

    def test_outage_closes_game_routes_unanswered_and_keeps_the_controls(self):
        self.addCleanup(request, self.base + "/api/outage", json.dumps({"on": False}))
        request(self.base + "/api/state", json.dumps({"before": True}))
        self.assertEqual(request(self.base + "/api/outage", json.dumps({"on": True}))[0], 200)
        # The page, its files, the portal and the game's API get no answer at
        # all; a save tried meanwhile is lost, as with a server that is gone.
        for path, body in [("/game/", None), ("/game/game.js", None), ("/go/?server=33&pid=0", None),
                           ("/api/state", None), ("/api/state", json.dumps({"during": True})),
                           ("/api/event", json.dumps({"type": "click"}))]:
            with self.subTest(path=path, post=body is not None):
                with self.assertRaises((urllib.error.URLError, ConnectionError, http.client.HTTPException)):
                    request(self.base + path, body)
        self.assertEqual(json.loads(request(self.base + "/api/record")[1])["events"], [])
        for bad in ["{}", '{"on": 1}', '{"on": "false"}', "[]"]:
            with self.subTest(bad=bad):
                self.assertEqual(request(self.base + "/api/outage", bad)[0], 400)
        with self.assertRaises((urllib.error.URLError, ConnectionError, http.client.HTTPException)):
            request(self.base + "/game/")  # a bad switch body changed nothing
        self.assertEqual(request(self.base + "/api/outage", json.dumps({"on": False}))[0], 200)
        self.assertEqual(request(self.base + "/game/")[0], 200)
        self.assertEqual(json.loads(request(self.base + "/api/state")[1])["state"], {"before": True})

    def test_listens_on_loopback_only(self):
        out = subprocess.run(["ss", "-ltnH"], capture_output=True, text=True)
        if out.returncode != 0:
            self.skipTest("ss is not available")
        mine = [l for l in out.stdout.splitlines() if re.search(r":%d\b" % self.port, l)]
        self.assertTrue(mine)
        for line in mine:
            self.assertIn("127.0.0.1:%d" % self.port, line)


class CommandLineTest(unittest.TestCase):
    def test_bad_arguments_end_with_a_message(self):
        cases = [
            ["--port", "70000"],
            ["--time-scale", "0"],
            ["--scenario", "/nonexistent/scenario.json"],
        ]
        for args in cases:
            with self.subTest(args=args):
                done = subprocess.run([sys.executable, SERVER, "--port", "0"] + args if args[0] != "--port"
                                      else [sys.executable, SERVER] + args,
                                      capture_output=True, text=True, timeout=10)
                self.assertNotEqual(done.returncode, 0)
                self.assertTrue(done.stderr.strip())


if __name__ == "__main__":
    unittest.main()
