"""The practice game after an update, mended as a user would, with no new
program: on fresh shots `dictmaker check` with the shipped data misses
exactly the entries the update moved or redrew; after `dictmaker layout set`
for the moved areas, the changed colour and the moved quest-window button,
and a picture cut anew from the shot, every entry those screens show is
found again. With GAME_UPDATE_MENDED_PLUGIN set, the mended Plugin folder is
left there for the idle assistant's end-to-end run on the updated game.

    game_update_test.py PAGESHOT DICTMAKER"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "practice"))
import plugin_checks  # noqa: E402
import plugin_data  # noqa: E402

PAGESHOT, DICTMAKER = None, None

# What the update broke, by screen.
BROKEN = {
    "hud": {"chores.peace-label", "monitor.online-reward"},
    "welfare": {"common.close-button"},
    "quests-collapsed": {"quest-walk.expander"},
}

# The changes a user makes with dictmaker layout, read off the shots.
LAYOUT_CHANGES = [
    ["chores.peace-label", "area", "53", "117", "83", "132"],
    ["monitor.online-reward", "format", "10ee10-000000"],
    ["quest-walk.expander", "left", "-28"],
    ["quest-walk.expander", "right", "-11"],
]


def missing(run_dir, folder, screen):
    """The entries the screen shows that check does not find, and its status."""
    status, entries, _ = plugin_checks.run_check(DICTMAKER, run_dir, os.path.join(folder, screen + ".bmp"))
    return status, {name for name, (state, _) in entries.items() if state.isupper()}


class GameUpdate(unittest.TestCase):
    def test_the_shipped_data_miss_what_moved_and_the_mended_data_find_it(self):
        with tempfile.TemporaryDirectory() as work:
            run_dir = os.path.join(work, "run")
            shutil.copytree(os.path.join(ROOT, "Plugin"), os.path.join(run_dir, "Plugin"))
            shots = os.path.join(work, "shots")
            os.makedirs(shots)
            layouts = plugin_data.take_shots(PAGESHOT, shots, list(BROKEN), "&update=1")

            for screen, broken in BROKEN.items():
                status, lost = missing(run_dir, shots, screen)
                self.assertEqual(status, 1, screen)
                self.assertEqual(lost, broken, screen)

            for change in LAYOUT_CHANGES:
                done = subprocess.run([DICTMAKER, "layout", "set"] + change, cwd=run_dir,
                                      capture_output=True, text=True)
                self.assertEqual(done.returncode, 0, done.stderr)
            # The close button's new art, cut where the shot's layout says it is.
            close = next(e for e in layouts["welfare"] if e.get("picture") == "close")
            subprocess.run([DICTMAKER, "crop", os.path.join(shots, "welfare.bmp"), str(close["x1"]),
                            str(close["y1"]), str(close["x2"]), str(close["y2"]),
                            os.path.join(run_dir, "Plugin", "关闭.bmp")], check=True,
                           stdout=subprocess.DEVNULL)

            # The quest window's button moved too: a click place, which no
            # search shows; its new place is read off the shot.
            button = next(e for e in layouts["hud"] if e.get("text") == "任务")
            centre = ((button["x1"] + button["x2"]) // 2, (button["y1"] + button["y2"]) // 2)
            subprocess.run([DICTMAKER, "layout", "set", "common.quest-window-button", "point",
                            str(centre[0]), str(centre[1])], cwd=run_dir, check=True, stdout=subprocess.DEVNULL)

            for screen in BROKEN:
                status, lost = missing(run_dir, shots, screen)
                self.assertEqual((status, lost), (0, set()), screen)
            listed = subprocess.run([DICTMAKER, "layout", "list"], cwd=run_dir, capture_output=True,
                                    text=True, check=True).stdout
            for name in ("chores.peace-label", "monitor.online-reward", "quest-walk.expander",
                         "common.quest-window-button"):
                self.assertIn(name, listed)
            # The mended folder, for the idle assistant's run on the updated game.
            mended = os.environ.get("GAME_UPDATE_MENDED_PLUGIN")
            if mended:
                shutil.rmtree(mended, ignore_errors=True)
                shutil.copytree(os.path.join(run_dir, "Plugin"), mended)

    def test_the_health_check_names_what_broke_and_its_proposals_mend_the_moved(self):
        # The shots of the updated game as a screen library: 体检 with the
        # shipped data misses exactly what the update broke; accepting its
        # proposals mends the entries that only moved: the label, by its
        # fixed area, and the expander, by the offsets of the edges that hang
        # on its header; not the new colour or the new art.
        with tempfile.TemporaryDirectory() as work:
            run_dir = os.path.join(work, "run")
            shutil.copytree(os.path.join(ROOT, "Plugin"), os.path.join(run_dir, "Plugin"))
            library = os.path.join(work, "画面库")
            os.makedirs(library)
            plugin_data.take_shots(PAGESHOT, library, list(BROKEN), "&update=1")
            for f in os.listdir(library):
                if not f.endswith(".bmp"):
                    os.remove(os.path.join(library, f))

            status, lines, out = plugin_checks.run_library(DICTMAKER, run_dir, library)
            missed = {(shot[:-4], entry) for state, entry, shot, _ in lines if state in ("NOT FOUND", "NEAR MISS")}
            expected = {(screen, entry) for screen, entries in BROKEN.items() for entry in entries}
            self.assertEqual(status, 1, out[-400:])
            self.assertEqual(missed, expected, out[-800:])
            proposed = {entry for state, entry, _, rest in lines if "moved by" in rest}

            status, lines, out = plugin_checks.run_library(DICTMAKER, run_dir, library, accept=True)
            still = {entry for state, entry, _, _ in lines if state in ("NOT FOUND", "NEAR MISS")}
            mended = {entry for _, entry in expected} - still
            self.assertEqual(mended, {"chores.peace-label", "quest-walk.expander"}, out[-800:])
            self.assertEqual(still, {"monitor.online-reward", "common.close-button"}, out[-800:])
            self.assertLessEqual(mended, proposed)
            print("体检 on the updated game: %d of %d broken entries mended by accepting its proposals (%s); "
                  "left: %s" % (len(mended), len(expected), ", ".join(sorted(mended)), ", ".join(sorted(still))),
                  flush=True)


if __name__ == "__main__":
    PAGESHOT, DICTMAKER = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
