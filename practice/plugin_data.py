#!/usr/bin/python3
"""Makes the Plugin folder's dictionaries and pictures from page shots of the
practice game, and checks shipped data against fresh shots.

    plugin_data.py make  --pageshot P --dictmaker D --plugin DIR
    plugin_data.py check --pageshot P --dictmaker D --plugin DIR

Both start the practice server on a free port of 127.0.0.1 and take one shot
of each named screen (client coordinates, as the assistant sees them). `make`
cuts every character that the game draws in a searched colour into win.txt
(and the same into xp.txt) and crops the pictures the assistant looks for;
`check` runs `dictmaker check` (the searches of the assistant's catalogue) on
each shot and reports every search that does not come out as it must.
Both need a display (run under xvfb-run).
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

SHOTS = [
    "hud", "hud-war", "shake", "disconnect", "welfare", "guild", "pet", "quests", "quests-end",
    "quests-collapsed",
    "travel", "daily", "daily-weekly", "sect", "sect-refresh", "sect-orange", "sect-items",
    "escort", "escort-notice", "escort-hand-in", "npc-pavilion-open", "npc-pavilion-ready",
    "npc-pavilion-accept", "npc-refinement-ready", "npc-refinement-open", "npc-refinement-accept",
    "npc-guild-none", "npc-beast", "token-choose", "token-prompt", "token-notice", "token-hand-in",
    "trial", "trial-locked", "trial-reward", "beast-again", "bag", "map-view", "vault", "vault-chest",
    "vault-ended", "warehouse-map", "keeper", "warehouse",
]

# The colours the assistant searches texts in.
SEARCHED_COLOURS = {"#ffffff", "#fff799", "#00ff00", "#fe5c57", "#72777b", "#fffda5"}

# Pictures the routines name, by the role the game gives them in its layout.
PICTURES = {
    "close": "关闭", "筋斗云": "筋斗云", "屏": "屏", "滚动条": "滚动条", "任务+": "任务+",
    "任务-": "任务-", "师门任务": "师门任务", "师门十次": "师门十次", "试炼之路第一关": "试炼之路第一关",
    "藏宝图": "藏宝图", "仙王密保": "仙王密保", "仙王宝库结束": "仙王宝库结束", "仓管": "仓管",
}


class Server:
    """The practice server on a free port, for the length of a with-block."""

    def __enter__(self):
        self.proc = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(HERE, "server.py"), "--port", "0"],
            stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline().strip()
        if not line.startswith("listening on "):
            self.proc.kill()
            raise SystemExit("practice server did not start: %r" % line)
        self.url = line[len("listening on "):]
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(timeout=10)


def take_shots(pageshot, folder, names, query=""):
    """Shots of the named screens in folder: NAME.bmp and NAME.txt (its layout).
    query: more of the page's query ("&update=1": the game after an update)."""
    listing = os.path.join(folder, "shots.tsv")
    with open(listing, "w", encoding="utf-8") as f:
        for name in names:
            f.write("%s\tpractice.show(%s)\n" % (name, json.dumps(name)))
    with Server() as server:
        subprocess.run([pageshot, "--client", "--ready", "window.practice && practice.isReady()",
                        "--batch", listing, server.url + "game/?shot=1" + query, folder], check=True)
    layouts = {}
    for name in names:
        with open(os.path.join(folder, name + ".txt"), encoding="utf-8") as f:
            layouts[name] = json.load(f)
    return layouts


def colour_format(colour):
    return colour.lstrip("#") + "-000000"


def make(args):
    dictmaker = args.dictmaker
    with tempfile.TemporaryDirectory() as folder:
        layouts = take_shots(args.pageshot, folder, SHOTS)
        os.makedirs(args.plugin, exist_ok=True)
        dictionary = os.path.join(folder, "win.txt")
        added = set()
        cropped = set()
        for name in SHOTS:
            shot = os.path.join(folder, name + ".bmp")
            for entry in layouts[name]:
                if "text" in entry and entry["colour"] in SEARCHED_COLOURS:
                    for c in entry["chars"]:
                        if c["ch"] in added:
                            continue
                        subprocess.run([dictmaker, "add", dictionary, shot, str(c["x1"]), str(c["y1"]),
                                        str(c["x2"]), str(c["y2"]), colour_format(entry["colour"]), c["ch"]],
                                       check=True, stdout=subprocess.DEVNULL)
                        added.add(c["ch"])
                role = PICTURES.get(entry.get("picture"))
                if role and role not in cropped:
                    subprocess.run([dictmaker, "crop", shot, str(entry["x1"]), str(entry["y1"]),
                                    str(entry["x2"]), str(entry["y2"]),
                                    os.path.join(folder, role + ".bmp")], check=True)
                    cropped.add(role)
        missing = set(PICTURES.values()) - cropped
        if missing:
            raise SystemExit("no shot shows the pictures: " + ", ".join(sorted(missing)))
        # Made in the temporary folder and copied: shipped data has no history.
        for role in cropped:
            shutil.copyfile(os.path.join(folder, role + ".bmp"),
                            os.path.join(args.plugin, role + ".bmp"))
        shutil.copyfile(dictionary, os.path.join(args.plugin, "win.txt"))
        shutil.copyfile(dictionary, os.path.join(args.plugin, "xp.txt"))
        print("%d characters, %d pictures" % (len(added), len(cropped)))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("command", choices=["make", "check"])
    parser.add_argument("--pageshot", required=True)
    parser.add_argument("--dictmaker", required=True)
    parser.add_argument("--plugin", required=True, help="the Plugin folder")
    args = parser.parse_args(argv)
    if args.command == "make":
        make(args)
    else:
        from plugin_checks import check
        sys.exit(0 if check(args, take_shots, SHOTS) else 1)


if __name__ == "__main__":
    main(sys.argv[1:])
