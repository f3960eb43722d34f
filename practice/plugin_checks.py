"""The assistant's searches, at the areas its routines use, run with the
shipped dictionary and pictures on fresh shots of the practice game."""
import os
import subprocess
import tempfile

WHITE, HEADER, GREEN, RED, COUNTER, HEADING = "ffffff", "fff799", "00ff00", "fe5c57", "72777b", "fffda5"
WHOLE = (0, 0, 1024, 768)
CLIENT_RIGHT, CLIENT_BOTTOM = 1014, 684


class Probe:
    """Runs the engine's searches (through the dictionary maker) on one shot."""

    def __init__(self, dictmaker, plugin, shot):
        self.dictmaker = dictmaker
        # The routines name pictures as "<run dir>/plugin/NAME.bmp" while the
        # folder is "Plugin": the engine must find them regardless of case.
        self.pictures = os.path.join(os.path.dirname(os.path.abspath(plugin)), "plugin")
        self.dictionary = os.path.join(plugin, "win.txt")
        self.shot = shot

    def _run(self, *args):
        done = subprocess.run([self.dictmaker, *map(str, args)], capture_output=True, text=True)
        if done.returncode == 2:
            raise RuntimeError(done.stderr.strip())
        return done.stdout.strip()

    @staticmethod
    def _clip(area):
        # The engine clips a search area to the client area; the dictionary
        # maker wants it inside the shot.
        return (max(0, area[0]), max(0, area[1]), min(CLIENT_RIGHT, area[2]), min(CLIENT_BOTTOM, area[3]))

    @staticmethod
    def _point(out):
        x, y = (int(v) for v in out.split()[:2])
        return (x, y) if x > 0 and y > 0 else None

    def text(self, text, colour, area):
        return self._point(self._run("find-text", self.dictionary, self.shot, *self._clip(area), text, colour + "-000000"))

    def picture(self, name, area, direction=0):
        path = os.path.join(self.pictures, name + ".bmp")
        return self._point(self._run("find-picture", self.shot, *self._clip(area), path, "000000", "0.9", direction))

    def read(self, colour, area):
        return self._run("read-text", self.dictionary, self.shot, *self._clip(area), colour + "-000000")

    def pixel(self, x, y):
        return self._run("pixel", self.shot, x, y)


# (shot, text, colour, area): the text must be found inside the area.
TEXTS = [
    ("hud", "和平", WHITE, (45, 117, 75, 132)),
    ("hud", "可领取", GREEN, (766, 223, 807, 237)),
    ("hud", "天", WHITE, (866, 57, 886, 72)),
    ("shake", "摇", WHITE, (391, 342, 405, 356)),
    ("disconnect", "请", WHITE, (714, 394, 728, 408)),
    ("welfare", "领取", WHITE, (336, 274, 366, 289)),
    ("welfare", "领取", WHITE, (336, 340, 366, 355)),
    ("welfare", "领取", WHITE, (338, 482, 368, 497)),
    ("welfare", "领取", WHITE, (568, 274, 598, 289)),
    ("welfare", "领取", WHITE, (568, 359, 598, 374)),
    ("guild", "帮", HEADING, (179, 201, 194, 216)),
    ("guild", "0", WHITE, (698, 313, 713, 328)),
    ("pet", "宠", HEADING, (126, 179, 141, 194)),
    ("daily", "10/10", COUNTER, (447, 215, 491, 235)),
    ("daily", "3/3", COUNTER, (457, 250, 478, 265)),
    ("daily", "3/3", COUNTER, (457, 282, 478, 297)),
    ("daily", "3/3", COUNTER, (457, 313, 478, 328)),
    ("daily", "5/5", COUNTER, (457, 345, 478, 360)),
    ("daily", "1/1", COUNTER, (457, 347, 478, 392)),
    ("daily-weekly", "3/3", COUNTER, (457, 220, 477, 232)),
    ("sect", "完成任务", WHITE, (654, 419, 726, 510)),
    ("sect-refresh", "是", WHITE, (439, 348, 453, 362)),
    ("sect-orange", "可", WHITE, (410, 348, 423, 362)),
    ("sect-items", "道具", WHITE, (452, 347, 477, 361)),
    ("escort", "日", HEADING, (434, 358, 445, 371)),
    ("npc-pavilion-open", "仙", WHITE, (406, 283, 420, 297)),
    ("npc-pavilion-ready", "谁", WHITE, (408, 297, 422, 312)),
    ("npc-pavilion-accept", "手", WHITE, (408, 297, 422, 312)),
    ("npc-refinement-ready", "我", WHITE, (406, 283, 420, 297)),
    ("npc-refinement-ready", "完", WHITE, (706, 432, 720, 446)),
    ("npc-refinement-open", "任", HEADING, (569, 372, 583, 386)),
    ("npc-refinement-accept", "天", WHITE, (408, 297, 422, 312)),
    ("npc-guild-none", "无", WHITE, (406, 285, 420, 299)),
    ("npc-beast", "30", WHITE, (407, 285, 420, 297)),
    ("token-choose", "天", WHITE, (266, 201, 280, 215)),
    ("token-choose", "0/5", WHITE, (326, 573, 346, 587)),
    ("token-prompt", "令", HEADING, (529, 349, 543, 363)),
    ("token-notice", "您", WHITE, (451, 332, 465, 346)),
    ("token-hand-in", "立", WHITE, (694, 378, 708, 392)),
    ("trial", "妖", WHITE, (550, 241, 565, 256)),
    ("trial", "10", WHITE, (577, 471, 591, 485)),
    ("trial-reward", "领", WHITE, (468, 523, 482, 537)),
    ("trial-reward", "试", WHITE, (866, 57, 886, 72)),
    ("beast-again", "再", WHITE, (395, 421, 408, 434)),
    ("vault", "仙", WHITE, (866, 57, 880, 71)),
    ("vault", "福星", WHITE, (535, 75, 559, 92)),
    ("warehouse-map", "7300,3900", WHITE, (380, 171, 436, 183)),
]

# (shot, text, colour, area): the text must not be found there.
ABSENT_TEXTS = [
    ("hud-war", "和平", WHITE, (45, 117, 75, 132)),
    ("hud", "摇", WHITE, (391, 342, 405, 356)),
    ("hud", "请", WHITE, (714, 394, 728, 408)),
    ("hud", "仙", WHITE, (866, 57, 880, 71)),
    ("trial-locked", "10", WHITE, (577, 471, 591, 485)),
    ("daily", "1/1", COUNTER, (457, 345, 478, 360)),
]

# (shot, picture, area, direction): the picture must be found inside the area.
PICTURES = [
    ("hud", "屏", (968, 207, 975, 215), 0),
    ("welfare", "关闭", WHOLE, 1),
    ("travel", "筋斗云", (540, 334, 650, 355), 0),
    ("quests", "滚动条", (362, 235, 372, 493), 0),
    ("sect", "师门任务", (450, 130, 500, 160), 0),
    ("sect", "师门十次", (690, 390, 720, 420), 0),
    ("escort-notice", "关闭", (612, 246, 624, 258), 0),
    ("trial", "试炼之路第一关", (250, 510, 280, 540), 0),
    ("bag", "藏宝图", WHOLE, 0),
    ("warehouse", "藏宝图", WHOLE, 0),
    ("vault-chest", "仙王密保", (600, 400, 700, 450), 0),
    ("vault-ended", "仙王宝库结束", (740, 160, 770, 180), 0),
    ("keeper", "仓管", (400, 0, 1000, 400), 0),
]

ABSENT_PICTURES = [
    ("keeper", "屏", (968, 207, 975, 215)),
    ("hud", "仓管", (400, 0, 1000, 400)),
    ("hud", "关闭", WHOLE),
    ("sect-refresh", "师门十次", (690, 390, 720, 420)),
    ("escort", "关闭", WHOLE),
    ("token-choose", "关闭", WHOLE),
]

# (shot, x, y, colour or "!colour")
PIXELS = [
    ("sect", 298, 494, "0e3539"),
    ("trial", 465, 437, "!cdcdcd"),
    ("trial-locked", 465, 437, "cdcdcd"),
    ("map-view", 17, 193, "1b6928"),
    ("map-view", 17, 213, "1b6928"),
    ("map-view", 27, 213, "1b6928"),
    ("map-view", 27, 193, "1b6928"),
]

QUEST_LIST = (162, 204, 362, 522)


def inside(point, area):
    return point is not None and area[0] <= point[0] <= area[2] and area[1] <= point[1] <= area[3]


def quest_window_checks(probe, fail):
    """The quest walk's chain of searches: header, expander, state texts."""
    expectations = {"师门任务": "未完成", "循环任务": "可提交", "天道令任务": "未完成", "帮派任务": "可提交"}
    for header, state in expectations.items():
        h = probe.text(header, HEADER, QUEST_LIST)
        if h is None:
            fail("quests: header %s not found" % header)
            continue
        hx, hy = h
        if probe.picture("任务+", (hx - 20, hy - 4, hx - 3, hy + 13)) is not None:
            fail("quests: %s shows an expander '+' although it is expanded" % header)
        if probe.picture("任务-", (hx - 20, hy - 4, hx - 3, hy + 13)) is None:
            fail("quests: %s has no '-' expander left of it" % header)
        colour = GREEN if state == "可提交" else RED
        if probe.text(state, colour, (hx, hy, hx + 100, hy + 35)) is None:
            fail("quests: %s not beside %s" % (state, header))
    # The practice group holds two entries with their own states.
    h = probe.text("修行任务", HEADER, QUEST_LIST)
    if h is None:
        fail("quests: header 修行任务 not found")
    else:
        hx, hy = h
        # Each member's state region hangs on its entry's row.
        for entry, state, colour, above in (("聚宝阁", "未完成", RED, 0), ("千锤百炼", "可提交", GREEN, 5)):
            n = probe.text(entry, WHITE, (hx - 2, hy, hx + 100, hy + 70))
            if n is None:
                fail("quests: entry %s not found under 修行任务" % entry)
                continue
            if probe.text(state, colour, (hx, n[1] - above, hx + 100, n[1] + 15)) is None:
                fail("quests: %s not on the row of %s" % (state, entry))
    collapsed = probe.text("支线任务", HEADER, QUEST_LIST)
    if collapsed is None or probe.picture("任务+", (collapsed[0] - 20, collapsed[1] - 4,
                                                    collapsed[0] - 3, collapsed[1] + 13)) is None:
        fail("quests: the collapsed group shows no '+' expander")
    thumb = probe.picture("滚动条", (362, 235, 372, 493))
    if thumb is None or thumb[1] >= 480:
        fail("quests: the scroll thumb is not at the top of its track: %s" % (thumb,))


def check(args, take_shots, shot_names):
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        take_shots(args.pageshot, folder, shot_names)

        def probe(shot):
            return Probe(args.dictmaker, args.plugin, os.path.join(folder, shot + ".bmp"))

        for shot, text, colour, area in TEXTS:
            if not inside(probe(shot).text(text, colour, area), area):
                failures.append("%s: %s (%s) not found in %s" % (shot, text, colour, area))
        for shot, text, colour, area in ABSENT_TEXTS:
            if probe(shot).text(text, colour, area) is not None:
                failures.append("%s: %s (%s) found in %s where it must not show" % (shot, text, colour, area))
        for shot, name, area, direction in PICTURES:
            if not inside(probe(shot).picture(name, area, direction), area):
                failures.append("%s: picture %s not found in %s" % (shot, name, area))
        for shot, name, area in ABSENT_PICTURES:
            if probe(shot).picture(name, area) is not None:
                failures.append("%s: picture %s found in %s where it must not show" % (shot, name, area))
        for shot, x, y, want in PIXELS:
            got = probe(shot).pixel(x, y)
            ok = got != want[1:] if want.startswith("!") else got == want
            if not ok:
                failures.append("%s: pixel (%d, %d) is %s, expected %s" % (shot, x, y, got, want))
        read = probe("escort-hand-in").read(HEADING, (433, 358, 446, 373))
        if read != "完":
            failures.append("escort-hand-in: read %r in (433,358)-(446,373), expected '完'" % read)
        # A map that leaves its slot is no longer found where it was.
        bag = probe("bag")
        m = bag.picture("藏宝图", WHOLE)
        if m is None or bag.picture("藏宝图", (m[0] - 1, m[1] - 1, m[0] + 11, m[1] + 11)) is None:
            failures.append("bag: the map is not found again in its own 13 x 13 area")
        thumb = probe("quests-end").picture("滚动条", (362, 235, 372, 493))
        if thumb is None or thumb[1] < 480:
            failures.append("quests-end: the thumb at the end of the list is at %s, not y >= 480" % (thumb,))
        quest_window_checks(probe("quests"), failures.append)
    for f in failures:
        print("FAIL " + f)
    print("%d failures" % len(failures))
    return not failures
