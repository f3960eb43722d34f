#!/usr/bin/python3
"""The demonstration of scripts/run.sh without a display: the idle assistant
over a practice scenario, then the treasure digger, both at a fast time
scale, printing the status texts as they change, saving screenshots of the
window, and ending with a summary of what the practice game recorded.

    demo.py APP [--time-scale F] [--screenshots DIR]
"""
import argparse
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def summary(title, record, seconds):
    s = record["summary"]
    print("== %s: %.0f s" % (title, seconds))
    for name, q in sorted(s["quests"].items()):
        print("   %s: handed in %d, counter %d%s" % (name, q["handedIn"], q["done"], ", finished" if q["finished"] else ""))
    if s["chores"]:
        print("   chores claimed: " + ", ".join(s["chores"]))
    if s["dug"] or s["taken"]:
        print("   maps dug: %s; taken from the warehouse: %s" % (", ".join(s["dug"]) or "none",
                                                               ", ".join(s["taken"]) or "none"))
    if s["vault"]:
        print("   treasure vault: " + ", ".join(s["vault"]))
    print("   clicks: %d, of which hit nothing: %d" % (s["clicks"], s["missedClicks"]))


def run(app, title, scenario, mode, time_scale, until, timeout, shots):
    server = driver.PracticeServer(os.path.join(HERE, "scenarios", scenario), time_scale)
    run_dir = driver.prepare_run_dir()
    extra = []
    if shots:
        folder = os.path.join(shots, mode)
        os.makedirs(folder, exist_ok=True)
        extra = ["--screenshot-dir", folder, "--screenshot-interval", "2000"]
    program = driver.Program(app, run_dir, server.url + "game/", mode, time_scale, extra)
    began = time.monotonic()
    last = [None]

    def echo(line):
        if line.startswith(("status ", "message ")) and line != last[0]:
            print("   " + line, flush=True)
            last[0] = line

    print("== %s (%s)" % (title, scenario), flush=True)
    try:
        program.follow(until, timeout, echo)
    finally:
        program.stop()
        record = server.record()
        server.stop()
        shutil.rmtree(run_dir, ignore_errors=True)
    summary(title, record, time.monotonic() - began)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("app")
    parser.add_argument("--time-scale", type=float, default=0.25)
    parser.add_argument("--screenshots")
    args = parser.parse_args()
    run(args.app, "idle assistant", "idle.json", "idle", args.time_scale,
        lambda line, trace: line == "status 圣兽山→结束", 900, args.screenshots)
    run(args.app, "treasure digger", "digger.json", "digger", args.time_scale,
        lambda line, trace: line.startswith("message Sorry,"), 600, args.screenshots)
    if args.screenshots:
        print("screenshots of the window: " + args.screenshots)


if __name__ == "__main__":
    main()
