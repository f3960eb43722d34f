#!/usr/bin/python3
"""The practice game reacts to clicks as the game would: each case starts the
game from a scenario in a real browser (pageshot), clicks at the points the
assistant's routines click, and checks the game's state and record.

    game_behaviour_test.py PAGESHOT     (needs a display)
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest
import urllib.request

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PAGESHOT = None
FF = "ff"  # run the game's clock past every pending reaction

CASES = [
    {
        "name": "sect quest is fought, handed in and the counter fills",
        "scenario": {"quests": {"sect": {"done": 9, "current": "open"}}},
        "steps": [(821, 250), (200, 190), (250, 230), (545, 345), FF,
                  (842, 113), (282, 168), (535, 225), FF, (660, 440), (542, 366)],
        "hits": ["hud:quests", "quests:tab-accepted", "quests:state:sect", "travel:walk",
                 "hud:daily", "daily:tab-daily", "daily:go:sect", "sect:hand-in", "sect:accept"],
        "state": {"quests.sect.done": 10, "quests.sect.cur": None},
        "record": {"quests.师门任务.finished": True},
    },
    {
        "name": "a finished escort is handed in through the quest window",
        "scenario": {"quests": {"escort": {"done": 2, "current": "ready"}}},
        "steps": [(821, 250), (200, 190), (250, 230), (545, 347), FF, (720, 440), (554, 408)],
        "hits": ["hud:quests", "quests:tab-accepted", "quests:state:escort", "travel:walk",
                 "escort:hand-in", "reward:ok"],
        "state": {"quests.escort.done": 3, "quests.escort.cur": None},
        "record": {"quests.运镖任务.finished": True},
    },
    {
        "name": "the heavenly token falls back to the next card, is fought and handed in",
        "scenario": {"quests": {"token": {"done": 4, "cards": [False, True, True, True]}}},
        "steps": [(842, 113), (282, 168), (580, 350), (248, 180), (720, 382), (630, 310), (580, 382),
                  (470, 410), (318, 180), (696, 380), FF, (842, 113), (282, 168), (580, 350), (318, 180),
                  (720, 380), (470, 410)],
        "hits": ["hud:daily", "daily:tab-daily", "daily:cloud:token", "token:tab-choose", "token:card1",
                 "token-prompt:close", "token:card2", "token-notice:ok", "token:tab-hand-in", "token:go",
                 "hud:daily", "daily:tab-daily", "daily:cloud:token", "token:tab-hand-in", "token:hand-in",
                 "token-notice:ok"],
        "state": {"quests.token.done": 5},
        "record": {"quests.天道令任务.finished": True},
    },
    {
        "name": "every chore is claimed once",
        "scenario": {"chores": {"prayers": 2}},
        "steps": [(60, 120), (100, 140), (971, 211), (840, 155), (270, 175), (339, 276), (339, 342),
                  (341, 484), (470, 415), (571, 276), (571, 361), (755, 645), (770, 315), (470, 415),
                  (720, 500), (505, 480), (505, 480), (505, 480), (600, 200), (790, 199), (666, 650),
                  (550, 200), (335, 415), (470, 410), (610, 177), (785, 200)],
        "state": {"peace": True, "hidePlayers": True, "chores.prayers": 0, "chores.login1": False,
                  "chores.offline": False, "chores.petEgg": False, "online.ready": False},
        "record": {"chores": ["peace", "hide-players", "login1", "login2", "offline", "dungeon1", "dungeon2",
                              "guild-welfare", "guild-prayer", "guild-prayer", "pet-egg", "online-reward"]},
    },
    {
        "name": "a map is dug only at its site",
        "scenario": {"bag": {"maps": [{"page": 0, "slot": 0, "colour": "1b6928"}]}},
        "steps": [(577, 646), (592, 226, True), (98, 513), (902, 222), (263, 166), (622, 366), (470, 441),
                  (480, 451), (577, 646), (592, 226, True), (98, 513)],
        "hits": ["hud:bag", "bag:map", "map:dig", "hud:map", "map:world", "map:region:0", "map:point",
                 "map:cloud", "hud:bag", "bag:map", "map:dig"],
        "state": {"bag": [], "pos.region": 0, "pos.x": 470, "pos.y": 441},
        "record": {"dug": ["1b6928"]},
    },
    {
        "name": "a warehouse map moves into the bag",
        "scenario": {"warehouse": [{"tab": 1, "slot": 0, "colour": "2f584a"}]},
        "steps": [(902, 222), (263, 166), (440, 380), (602, 411), FF, (750, 157), (971, 211), (660, 260),
                  (460, 390), (540, 420), (375, 420), (332, 229, True)],
        "hits": ["hud:map", "map:world", "map:region:town", "map:point", "close:worldMap", "hud:hide-players",
                 "npc:keeper", "keeper:open", "warehouse:sort", "warehouse:tab", "warehouse:map"],
        "state": {"warehouse": [], "bag.0.colour": "2f584a"},
        "record": {"taken": ["2f584a"]},
    },
    {
        "name": "a full bag takes no map from the warehouse",
        "scenario": {"bag": {"capacity": 0}, "warehouse": [{"tab": 0, "slot": 0, "colour": "2f584a"}],
                     "hidePlayers": True},
        "steps": [(902, 222), (263, 166), (440, 380), (602, 411), FF, (750, 157), (660, 260), (460, 390),
                  (332, 229, True)],
        "state": {"bag": [], "warehouse.0.colour": "2f584a"},
        "record": {"taken": []},
    },
    {
        "name": "the disconnect notice swallows every click",
        "scenario": {"events": [{"at": 0, "type": "disconnect"}]},
        "steps": [FF, (842, 113), (821, 250)],
        "hits": ["disconnect", "disconnect"],
        "state": {"disconnected": True},
    },
    {
        "name": "a trial is entered at the chosen stage and its reward claimed",
        "scenario": {"quests": {"trial": {"done": 9}}},
        "steps": [(755, 600), (800, 545), (390, 545), (500, 450), (938, 225), (590, 471), FF, (470, 525)],
        "hits": ["hud:trial", "trial:next", "trial:stage", "trial:enter", "hud:auto", "fight:start",
                 "trial:reward"],
        "state": {"quests.trial.done": 10, "loc": "town"},
        "record": {"quests.试炼之路.finished": True},
    },
]


def get(path_value, dotted):
    for part in dotted.split("."):
        if isinstance(path_value, list):
            path_value = path_value[int(part)]
        else:
            path_value = path_value[part]
    return path_value


class GameBehaviourTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = subprocess.Popen(["/usr/bin/python3", os.path.join(ROOT, "practice", "server.py"),
                                       "--port", "0"], stdout=subprocess.PIPE, text=True)
        m = re.match(r"listening on (http://127\.0\.0\.1:\d+/)", cls.server.stdout.readline())
        if not m:
            cls.server.kill()
            raise AssertionError("the practice server did not start")
        cls.base = m.group(1)

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(timeout=10)

    def post(self, path, value):
        req = urllib.request.Request(self.base + path, data=json.dumps(value).encode("utf-8"), method="POST")
        urllib.request.urlopen(req, timeout=10).read()

    def play(self, scenario, steps):
        self.post("api/reset", scenario)
        calls = []
        for s in steps:
            calls.append("practice.fastForward();" if s == FF else
                         "hits.push(practice.click(%d, %d, %s));" % (s[0], s[1], "true" if len(s) > 2 else "false"))
        script = ("(() => { const hits = []; %s return JSON.stringify({hits, state: JSON.parse(practice.state())}); })()"
                  % " ".join(calls))
        with tempfile.TemporaryDirectory() as folder:
            result = os.path.join(folder, "result.json")
            subprocess.run([PAGESHOT, "--ready", "window.practice && practice.isReady()", "--settle", "600",
                            "--script", script, "--result", result, self.base + "game/",
                            os.path.join(folder, "shot.bmp")], check=True, capture_output=True)
            with open(result, encoding="utf-8") as f:
                played = json.load(f)
        with urllib.request.urlopen(self.base + "api/record", timeout=10) as r:
            played["record"] = json.load(r)["summary"]
        return played

    def test_cases(self):
        for case in CASES:
            with self.subTest(case=case["name"]):
                played = self.play(case["scenario"], case["steps"])
                if "hits" in case:
                    self.assertEqual([h for h in played["hits"] if h != "window:仓库管理员"], case["hits"])
                for key, want in case.get("state", {}).items():
                    self.assertEqual(get(played["state"], key), want, key)
                # Events reach the server in any order: compare lists as sets with counts.
                for key, want in case.get("record", {}).items():
                    got = get(played["record"], key)
                    if isinstance(want, list):
                        got, want = sorted(got), sorted(want)
                    self.assertEqual(got, want, key)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: game_behaviour_test.py PAGESHOT")
    PAGESHOT = sys.argv.pop(1)
    unittest.main()
