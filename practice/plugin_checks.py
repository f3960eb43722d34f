"""The assistant's searches, as its catalogue declares them, run by
`dictmaker check` with the shipped Plugin data on fresh shots of the practice
game: every entry a screen shows must be found there, and the entries below
must come out as they do."""
import os
import re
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
        check_pages_without_the_game(os.path.abspath(args.dictmaker), run_dir, args.pageshot, folder,
                                     failures.append)
    for f in failures:
        print("FAIL " + f)
    print("%d failures" % len(failures))
    return not failures
