"""The assistant's searches, as its catalogue declares them, run by
`dictmaker check` with the shipped Plugin data on fresh shots of the practice
game: every entry a screen shows must be found there, and the entries below
must come out as they do."""
import os
import re
import shutil
import struct
import subprocess
import tempfile

# (screen, entry): what the screen does not show, so the entry must not find it.
ABSENT = [
    ("hud-war", "chores.peace-label"),
    ("hud", "monitor.shake-prompt"),
    ("hud", "monitor.disconnect-notice"),
    ("hud", "digger.xian-scene"),
    ("hud", "warehouse.keeper"),
    ("hud", "common.close-button"),
    ("keeper", "common.hide-players-button"),
    ("sect-refresh", "sect.ten-quests-mark"),
    ("escort", "common.close-button"),
    ("token-choose", "common.close-button"),
    ("trial", "trial.stage-locked"),
    ("trial-locked", "trial.finished"),
    # Expanded groups show no expander.
    ("quests", "quest-walk.expander"),
]

# (screen, entry, what the place must be, test of the found point or colour)
PLACES = [
    ("quests", "quest-walk.scroll-thumb", "a thumb above y 480", lambda p: p["y"] < 480),
    ("quests-end", "quest-walk.scroll-thumb", "a thumb at y 480 or below", lambda p: p["y"] >= 480),
] + [
    ("map-view", corner, "the first map's colour 1b6928", lambda p: p["colour"] == "1b6928")
    for corner in ("digger.map-probe", "digger.probe-bottom-left", "digger.probe-bottom-right",
                   "digger.probe-top-right")
]

# Screens whose entries are all pixels that take any colour: no mark of theirs.
UNMARKED = {"map-view"}

# The screen recognition's line: "此画面：hud、welfare" or "未识别到游戏画面".
SCREENS = re.compile(r"^(?:此画面：(.+)|未识别到游戏画面)$")

LINE = re.compile(r"^(found|not found|NOT FOUND|not run|NOT RUN)\s+(\S+)\s+(.*?)(?:\s+[\d.]+ ms)?$")
POINT = re.compile(r"(?:colour (?P<colour>[0-9a-f]{6}) )?at \((?P<x>-?\d+),(?P<y>-?\d+)\)")


def run_check(dictmaker, run_dir, shot, with_screens=False):
    """The exit status and, by entry name, (state, place) of `dictmaker check`
    (and the screens it recognised)."""
    done = subprocess.run([dictmaker, "check", shot], cwd=run_dir, capture_output=True, text=True)
    if done.returncode == 2:
        raise RuntimeError(done.stderr.strip())
    entries = {}
    screens = None
    for line in done.stdout.splitlines():
        m = LINE.match(line)
        if m:
            entries[m.group(2)] = (m.group(1), m.group(3))
        m = SCREENS.match(line)
        if m:
            screens = m.group(1).split("、") if m.group(1) else []
    summary = done.stdout.strip().splitlines()[-1] if done.stdout.strip() else ""
    if with_screens:
        return done.returncode, entries, summary, screens
    return done.returncode, entries, summary


def place(text):
    m = POINT.search(text)
    if not m:
        return None
    return {"x": int(m.group("x")), "y": int(m.group("y")), "colour": m.group("colour")}


def check_shot(dictmaker, run_dir, screen, shot, fail):
    status, entries, summary, screens = run_check(dictmaker, run_dir, shot, with_screens=True)
    # The screen recognition names the shot's own screen (the map view's
    # entries read whatever colours its pixels show: they mark nothing).
    if screen not in UNMARKED and (screens is None or screen not in screens):
        fail("%s: recognised as %s" % (screen, screens))
    # Every shot is of a screen the catalogue knows, and shows all it expects
    # (dictmaker writes an expected entry that is missing in capitals).
    if status != 0 or not re.match(r'screen "%s": [1-9]\d* of' % re.escape(screen), summary):
        fail("%s: %s" % (screen, summary))
    for name, (state, where) in sorted(entries.items()):
        if state.isupper():
            fail("%s: %s %s %s" % (screen, name, state, where))
    for s, name in ABSENT:
        if s == screen:
            state, where = entries.get(name, ("missing", ""))
            if state != "not found":
                fail("%s: %s is %s (%s) where the screen does not show it" % (screen, name, state, where))
    for s, name, what, test in PLACES:
        if s == screen:
            state, where = entries.get(name, ("missing", ""))
            p = place(where)
            if state != "found" or p is None or not test(p):
                fail("%s: %s %s %s, expected %s" % (screen, name, state, where, what))


def closed_port():
    """A port of 127.0.0.1 that nothing listens on: the browser shows its error page."""
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def check_pages_without_the_game(dictmaker, run_dir, pageshot, folder, fail):
    """The browser's error page, a blank page, the portal before the game is
    entered and another site: the screen recognition names no game screen."""
    from plugin_data import Server
    with Server() as server:
        pages = {
            "error-page": "http://127.0.0.1:%d/" % closed_port(),
            "blank": "about:blank",
            "portal": server.url + "go/?server=33&pid=0",
            "another-site": server.url + "ad/",
        }
        for name, url in pages.items():
            shot = os.path.join(folder, name + ".bmp")
            subprocess.run([pageshot, "--client", "--error-page", "--settle", "1500", url, shot],
                           capture_output=True)
            if not os.path.isfile(shot):
                fail("%s: no shot of %s" % (name, url))
                continue
            status, entries, summary, screens = run_check(dictmaker, run_dir, shot, with_screens=True)
            if screens != []:
                fail("%s: recognised as %s" % (name, screens))
            print("%s: %s" % (name, "no game screen" if screens == [] else screens))


class Bmp:
    """A 24- or 32-bit BMP shot, its pixels read and written as (r, g, b)."""

    def __init__(self, path):
        self.data = bytearray(open(path, "rb").read())
        self.offset = struct.unpack_from("<I", self.data, 10)[0]
        self.width, height = struct.unpack_from("<ii", self.data, 18)
        self.bottom_up = height > 0
        self.height = abs(height)
        self.bpp = struct.unpack_from("<H", self.data, 28)[0] // 8
        self.stride = (self.width * self.bpp + 3) // 4 * 4

    def _at(self, x, y):
        row = self.height - 1 - y if self.bottom_up else y
        return self.offset + row * self.stride + x * self.bpp

    def get(self, x, y):
        i = self._at(x, y)
        return (self.data[i + 2], self.data[i + 1], self.data[i])

    def set(self, x, y, rgb):
        i = self._at(x, y)
        self.data[i + 2], self.data[i + 1], self.data[i] = rgb

    def save(self, path):
        open(path, "wb").write(self.data)


HEALTH = re.compile(r"^(found|near|NEAR MISS|NOT FOUND|NOT RUN)\s+(\S+)\s+(.+?\.bmp)(.*)$")


def run_library(dictmaker, run_dir, library, accept=False):
    """The exit status, the lines of `dictmaker check --library` as (state,
    entry, shot, rest), and its whole output."""
    command = [dictmaker, "check", "--library", library] + (["--accept"] if accept else [])
    done = subprocess.run(command, cwd=run_dir, capture_output=True, text=True)
    if done.returncode == 2:
        raise RuntimeError(done.stderr.strip())
    text = done.stdout
    if accept:  # the table after the accepted moves
        text = text.split("checked again:\n", 1)[1]
    lines = [m.groups() for m in map(HEALTH.match, text.splitlines()) if m]
    return done.returncode, lines, done.stdout


def check_library(dictmaker, run_dir, folder, shot_names, fail):
    """The health check over the fresh shots as a screen library: nothing
    missed and nothing near. Then over a main screen changed by hand: the
    hide-players button with three of its 42 pixels changed is found only
    just, the peace label one shade off is missed only just, and with the
    label moved 20 px right a move is proposed that, accepted, makes it pass
    (the move puts the label in the middle of the area, which the practice
    game draws it 2 px left of: 18 to 20 px)."""
    with tempfile.TemporaryDirectory() as work:
        library = os.path.join(work, "画面库")
        os.makedirs(library)
        for screen in shot_names:
            shutil.copyfile(os.path.join(folder, screen + ".bmp"), os.path.join(library, screen + ".bmp"))
        status, lines, out = run_library(dictmaker, run_dir, library)
        bad = [l for l in lines if l[0] != "found"]
        if status != 0 or bad or not lines:
            fail("library of fresh shots: status %d, %s" % (status, bad or out[-300:]))
        print("library: %d finds on %d fresh shots, none near" % (len(lines), len(shot_names)))

        _, entries, _ = run_check(dictmaker, run_dir, os.path.join(folder, "hud.bmp"))
        button = place(entries["common.hide-players-button"][1])
        label = place(entries["chores.peace-label"][1])
        for f in os.listdir(library):
            os.remove(os.path.join(library, f))
        shot = Bmp(os.path.join(folder, "hud.bmp"))
        for i in range(3):
            r, g, b = shot.get(button["x"] + i, button["y"])
            shot.set(button["x"] + i, button["y"], (r ^ 0x80, g, b))
        white = [(x, y) for y in range(label["y"], label["y"] + 14) for x in range(label["x"], label["x"] + 32)
                 if shot.get(x, y) == (255, 255, 255)]
        for x, y in white:
            shot.set(x, y, (254, 255, 255))
        shot.save(os.path.join(library, "hud changed.bmp"))
        status, lines, out = run_library(dictmaker, run_dir, library)
        changed = {(l[0], l[1]) for l in lines if l[0] != "found"}
        if changed != {("near", "common.hide-players-button"), ("NEAR MISS", "chores.peace-label")} or status != 1:
            fail("library of a changed main screen: status %d, %s" % (status, sorted(changed)))

        # The label moved: a copy of its box 20 px to the right, the old place blanked.
        os.remove(os.path.join(library, "hud changed.bmp"))
        shot = Bmp(os.path.join(folder, "hud.bmp"))
        box = [(x, y) for y in range(label["y"] - 1, label["y"] + 14) for x in range(label["x"] - 1, label["x"] + 30)]
        pixels = {p: shot.get(*p) for p in box}
        ground = shot.get(label["x"] - 2, label["y"] - 2)
        for p in box:
            shot.set(p[0], p[1], ground)
        for (x, y), rgb in pixels.items():
            shot.set(x + 20, y, rgb)
        shot.save(os.path.join(library, "hud moved.bmp"))
        plugin = os.path.join(work, "Plugin")
        shutil.copytree(os.path.join(run_dir, "Plugin"), plugin)
        status, lines, out = run_library(dictmaker, work, library)
        moved = [l for l in lines if l[0] != "found"]
        if len(moved) != 1 or moved[0][1] != "chores.peace-label" or not re.search(r"moved by \((1[7-9]|2[0-3]),(-1|0|1)\)", moved[0][3]):
            fail("library of a main screen with the label moved: %s" % moved)
        status, lines, out = run_library(dictmaker, work, library, accept=True)
        if status != 0 or [l for l in lines if l[0] != "found"]:
            fail("after accepting the move: status %d, %s" % (status, out[-400:]))
        print("library: the moved label proposed (%s) and passing once accepted" % moved[0][3].strip()
              if moved else "library: no move proposed")


def check(args, take_shots, shot_names):
    failures = []
    # The routines name pictures as "<run dir>/plugin/NAME.bmp" while the
    # folder is "Plugin": the engine must find them regardless of case.
    run_dir = os.path.dirname(os.path.abspath(args.plugin))
    with tempfile.TemporaryDirectory() as folder:
        take_shots(args.pageshot, folder, shot_names)
        for screen in shot_names:
            check_shot(os.path.abspath(args.dictmaker), run_dir, screen, os.path.join(folder, screen + ".bmp"),
                       failures.append)
        check_library(os.path.abspath(args.dictmaker), run_dir, folder, shot_names, failures.append)
        check_pages_without_the_game(os.path.abspath(args.dictmaker), run_dir, args.pageshot, folder,
                                     failures.append)
    for f in failures:
        print("FAIL " + f)
    print("%d failures" % len(failures))
    return not failures
