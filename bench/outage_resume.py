#!/usr/bin/python3
"""How soon play resumes after the game server comes back (not a test; it
prints figures): the idle assistant plays the practice game at time scale 1
with default settings but the chores off, the server stops answering for
--outage seconds in the middle of the pavilion quest, and the script prints
the seconds from the server's return to the first click the game records.

    xvfb-run -a -s "-screen 0 1280x1024x24" bench/outage_resume.py --runs 3
"""
import argparse
import json
import os
import sys
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "practice"))
import driver  # noqa: E402

CHORES = ("使用和平模式挂机", "自动隐藏其它人物", "自动领取登录奖励", "自动领取离线经验", "自动领取副本补偿",
          "自动帮派福利", "自动帮派祈福", "自动宠物砸蛋")


def post(url, body):
    request = urllib.request.Request(url, data=json.dumps(body).encode(), method="POST")
    with urllib.request.urlopen(request, timeout=10) as r:
        return json.load(r)


def one_run(app, outage_s):
    scenario = os.path.join(HERE, "..", "practice", "scenarios", "outage.json")
    server = driver.PracticeServer(scenario, 1.0)
    settings = {key: "假" for key in CHORES}
    settings.update({"师门任务": "假", "试炼之路": "假", "圣兽山": "假"})
    run_dir = driver.prepare_run_dir(settings)
    program = driver.Program(app, run_dir, server.url + "game/", "idle", 1.0)
    try:
        if not program.follow(lambda line, _: line.startswith("status 聚宝阁任务→"), 300):
            return None, "the pavilion quest did not start"
        post(server.url + "api/outage", {"on": True})
        time.sleep(outage_s)
        post(server.url + "api/outage", {"on": False})
        with urllib.request.urlopen(server.url + "api/state", timeout=10) as r:
            back_ms = json.load(r)["elapsedMs"]
        deadline = time.monotonic() + 900
        while time.monotonic() < deadline:
            program.follow(lambda line, _: False, 5)
            clicks = [e["serverMs"] for e in server.record()["events"]
                      if e.get("type") == "click" and e.get("serverMs", 0) > back_ms]
            if clicks:
                return (clicks[0] - back_ms) / 1000, run_dir
        return None, "no click within 15 minutes of the return"
    finally:
        program.stop()
        server.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--outage", type=float, default=120, help="seconds the server is away")
    parser.add_argument("--app", help="the program (default build/app/webgame-assistant)")
    args = parser.parse_args()
    app = driver.find_app(args.app)
    delays = []
    for i in range(args.runs):
        delay, note = one_run(app, args.outage)
        if delay is None:
            print("run %d: %s" % (i + 1, note), flush=True)
        else:
            delays.append(delay)
            print("run %d: play resumed %.1f s after the server came back (journal in %s/logs)" %
                  (i + 1, delay, note), flush=True)
    if delays:
        print("resume delay over %d runs: min %.1f s, max %.1f s" % (len(delays), min(delays), max(delays)))


if __name__ == "__main__":
    main()
