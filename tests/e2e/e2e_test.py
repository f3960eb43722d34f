#!/usr/bin/python3
"""End-to-end runs: the real program, its browser and the practice game on
127.0.0.1, under the display the test run provides (Xvfb in CI).

    e2e_test.py APP CASE      CASE: idle, idle_updated, idle_updated_shipped_data, digger,
                              disconnect, outage, hotkeys, portal, notify, maintenance,
                              guard_f12, data_check, schedule

Each case prints how long it took and how many of its clicks hit nothing on
the practice game's page.
"""
import http.server
import json
import os
import signal
import threading
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "practice"))
import driver  # noqa: E402

APP = None
TIME_SCALE = 0.25
QUESTS = ["师门任务", "运镖任务", "聚宝阁任务", "百炼任务", "天道令任务", "帮派任务", "试炼之路", "圣兽山"]
CHORE_SETTINGS = ("使用和平模式挂机", "自动隐藏其它人物", "自动领取登录奖励", "自动领取离线经验", "自动领取副本补偿",
                  "自动帮派福利", "自动帮派祈福", "自动宠物砸蛋")
CHORES = ["peace", "hide-players", "login1", "login2", "offline", "dungeon1", "dungeon2", "guild-welfare",
          "guild-prayer", "pet-egg", "online-reward"]


def scenario(name):
    return os.path.join(ROOT, "practice", "scenarios", name + ".json")


def journal_lines(run_dir):
    """Every line of the run journals in run_dir/logs, split at the tabs."""
    logs = os.path.join(run_dir, "logs")
    if not os.path.isdir(logs):
        return []
    lines = []
    for name in sorted(f for f in os.listdir(logs) if f.startswith("journal-") and f.endswith(".log")):
        with open(os.path.join(logs, name), encoding="utf-8") as f:
            lines += [line.rstrip("\n").split("\t") for line in f if line.endswith("\n")]
    return lines


def field(fields, name):
    """The value of a name=value field of a journal line, or None."""
    return next((f[len(name) + 1:] for f in fields[3:] if f.startswith(name + "=")), None)


class Run:
    """The server and the program of one case, ended whatever happens."""

    def __init__(self, test, scenario_name, mode, settings=None, url_path="game/", extra=(), sections=None):
        self.server = driver.PracticeServer(scenario(scenario_name), TIME_SCALE)
        test.addCleanup(self.server.stop)
        self.run_dir = driver.prepare_run_dir(settings, sections)
        self.program = driver.Program(APP, self.run_dir, self.server.url + url_path, mode, TIME_SCALE, extra)
        test.addCleanup(self.program.stop)
        self.began = time.monotonic()

    def statuses(self):
        return [line for _, line in self.program.trace if line.startswith("status ")]

    def report(self, name):
        summary = self.server.record()["summary"]
        print("%s: %.0f s, %d clicks, %d hit nothing" % (name, time.monotonic() - self.began,
                                                         summary["clicks"], summary["missedClicks"]), flush=True)
        return summary


class WindowManager:
    """openbox on the test's display for one test, as a user's desktop has
    one; it runs in a process group of its own, ended at the test's end."""

    def __init__(self, test):
        self.proc = None
        if self.check_window() is not None:
            return  # the display has a window manager already
        test.addCleanup(self.stop)
        # A manager that ends at once (the one of the previous test may not
        # have let go of the display quite yet) is started again.
        for _ in range(3):
            self.log = tempfile.TemporaryFile(mode="w+")
            self.proc = subprocess.Popen(["openbox", "--sm-disable", "--replace"], stdout=subprocess.DEVNULL,
                                         stderr=self.log, start_new_session=True)
            if wait_for(lambda: self.check_window() is not None or self.proc.poll() is not None, 15) and \
                    self.proc.poll() is None:
                return
            self.stop()
        self.log.seek(0)
        raise RuntimeError("openbox did not take over the display: %s" % self.log.read()[-500:])

    @staticmethod
    def check_window():
        """The window a running manager names on the root window and on the
        window itself; a manager that has ended leaves the root's name stale."""

        def named_on(where):
            out = subprocess.run(["xprop"] + where + ["_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                                 text=True).stdout
            return out.split("#")[1].strip() if "window id #" in out else None

        window = named_on(["-root"])
        return window if window is not None and named_on(["-id", window]) == window else None

    def stop(self):
        if self.proc is None or self.proc.poll() is not None:
            return
        os.killpg(self.proc.pid, signal.SIGTERM)
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()


def program_window(run):
    """The X window of the program's main window."""
    return subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(run.program.proc.pid),
                           "--name", "."], capture_output=True, text=True, timeout=30).stdout.split()


def window_state(window):
    return subprocess.run(["xprop", "-id", window, "WM_STATE"], capture_output=True, text=True).stdout


class EndToEnd(unittest.TestCase):
    def check_journal_of_whole_run(self, run):
        """The run journal of logs/ holds the run: the start, each quest's
        start and end among its status texts, the end of the list; and the
        status row's figures count the quests the journal ended."""
        # The journal's writer and the figures' update run behind the status.
        run.program.follow(lambda line, _: False, 2)
        lines = journal_lines(run.run_dir)
        self.assertTrue(lines, "no journal in %s/logs" % run.run_dir)
        for fields in lines:
            self.assertRegex(fields[0], r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}$")
        self.assertIn(["start", "挂机辅助", "reason=command"], [f[1:4] for f in lines])
        statuses = [f[2] for f in lines if f[1] == "status"]
        self.assertEqual(statuses, [l[len("status "):] for l in run.statuses()], "the journal's statuses differ from the status line's")
        for quest in QUESTS:
            self.assertIn(quest + "→开始", statuses)
            self.assertIn(quest + "→结束", statuses)
        # The figures are the day's: a run across midnight counts from there.
        today = lines[-1][0][:10]
        finished = sum(1 for f in lines
                       if f[1] == "status" and f[2].endswith("→结束") and f[0][:10] == today)
        figures = [l for _, l in run.program.trace if l.startswith("figures ")]
        self.assertTrue(figures and "任务 %d " % finished in figures[-1],
                        "the figures do not count the %d quest ends: %s" % (finished, figures[-3:]))
        print("journal of the run: %d lines, e.g.\n  %s" % (len(lines), "\n  ".join("\t".join(f) for f in lines[:4])), flush=True)

    def test_idle(self):
        self.play_idle("idle")

    def test_idle_updated(self):
        # The game after an update, played with a Plugin folder mended for it
        # (PRACTICE_PLUGIN_DIR): the same whole run as on the shipped game.
        self.play_idle("idle-updated")

    def test_idle_updated_shipped_data(self):
        # The game after an update with the shipped Plugin folder: the quest
        # window's button is no longer where the routines click, so the sect
        # quest, whose walk opens that window, cannot end.
        run = Run(self, "idle-updated", "idle")
        # On the shipped game it ends after about 25 s.
        ended = run.program.follow(lambda line, _: line == "status 师门任务→结束", 60)
        record = run.server.record()
        self.assertFalse(ended, "the sect quest ended on the updated game with the shipped data")
        at_old_button = [e for e in record["events"]
                         if e.get("type") == "click" and (e.get("x"), e.get("y")) == (821, 250)]
        self.assertTrue(at_old_button, "the walk did not try the quest window's old place")
        self.assertTrue(all(e.get("hit") is None for e in at_old_button), at_old_button[:3])
        run.report("idle assistant on the updated game, shipped data")

    def play_idle(self, scenario_name):
        WindowManager(self)
        run = Run(self, scenario_name, "idle")
        # Once the first quest runs, the user minimises the window through the
        # window manager; the run goes on to its end all the same.
        sect = run.program.follow(lambda line, _: line.startswith("status 师门任务"), 120)
        self.assertTrue(sect, "the sect quest did not start; last statuses: %s" % run.statuses()[-5:])
        window = program_window(run)
        self.assertTrue(window, "no window of the program")
        subprocess.run(["xdotool", "windowminimize", window[0]], check=True)
        self.assertTrue(wait_for(lambda: "Iconic" in window_state(window[0]), 10), "the window was not minimised")
        ended = run.program.follow(lambda line, _: line == "status 圣兽山→结束", 480)
        summary = run.report("idle assistant")
        self.assertTrue(ended, "the last quest did not end; last statuses: %s" % run.statuses()[-5:])
        self.check_journal_of_whole_run(run)
        for quest in QUESTS:
            self.assertTrue(summary["quests"].get(quest, {}).get("finished"), quest + " was not finished")
        for chore in CHORES:
            self.assertIn(chore, summary["chores"])
        # The game guard watched the whole run at its default times and
        # never took the game for lost.
        self.assertEqual([f for f in journal_lines(run.run_dir) if f[1] == "game"], [])
        self.assertIn("status 今日任务已全部完成；监控继续运行，按 F12 结束", [l for _, l in run.program.trace])

    def test_digger(self):
        run = Run(self, "digger", "digger")
        message = "message Sorry,仓库找不到宝藏图!或者包裹已满!"
        ended = run.program.follow(lambda line, _: line == message, 300)
        idle = run.program.follow(lambda line, _: line == "menu idle", 20)
        summary = run.report("treasure digger")
        self.assertTrue(ended, "no give-up message; last lines: %s" % run.program.trace[-5:])
        self.assertTrue(idle, "the menus did not go back to idle")
        self.assertEqual(sorted(summary["dug"]), sorted(["1b6928", "836335", "2a8096", "6f7a27"]))
        self.assertEqual(sorted(summary["taken"]), sorted(["2a8096", "6f7a27"]))
        self.assertIn("left", summary["vault"])
        self.assertEqual([f for f in journal_lines(run.run_dir) if f[1] == "game"], [],
                         "the game guard fired during an honest run of the digger")

    def test_disconnect(self):
        # Chores off: a notice that came while the chores still ran would
        # hold them (the guild prayer waits for its counter without end)
        # before the monitor is there to see it.
        chores_off = {key: "假" for key in CHORE_SETTINGS}
        run = Run(self, "disconnect", "digger", settings=chores_off)
        restarted = run.program.follow(
            lambda line, trace: line == "menu assistant" and any(l == "menu digger" for _, l in trace), 240)
        summary = run.report("disconnect")
        self.assertTrue(restarted, "the idle assistant did not start after the notice")
        self.assertGreaterEqual(summary["loads"], 2, "the page was not reloaded")

    def test_outage(self):
        # The game server stops answering in the middle of a quest for 120 s
        # of game time: the page loses its connection and shows the notice,
        # the monitor's reload meets a page that does not load, and the
        # restarted assistant's game guard sees the error page at once. It
        # reloads every 30 s until the server is back, then starts the idle
        # assistant again, which goes on to the end of the list. The stuck
        # watchdog, at two minutes, leaves the error page to the guard.
        quests = ["运镖任务", "聚宝阁任务", "百炼任务", "天道令任务", "帮派任务"]
        settings = {key: "假" for key in CHORE_SETTINGS}
        settings.update({"卡住看门狗分钟": "2", "师门任务": "假", "试炼之路": "假", "圣兽山": "假"})
        run = Run(self, "outage", "idle", settings=settings)
        self.addCleanup(self.switch_outage, run, False)

        in_quest = run.program.follow(lambda line, _: line.startswith("status 聚宝阁任务→"), 120)
        self.assertTrue(in_quest, "the pavilion quest did not start; last statuses: %s" % run.statuses()[-5:])
        self.switch_outage(run, True)
        outage_began = len(journal_lines(run.run_dir))
        run.program.follow(lambda line, _: False, 120 * TIME_SCALE)
        self.switch_outage(run, False)
        back_ms = server_elapsed_ms(run)

        ended = run.program.follow(lambda line, _: line == "status 帮派任务→结束", 180)
        run.program.follow(lambda line, _: False, 2)  # the journal's writer runs behind the status
        summary = run.report("outage")
        lines = journal_lines(run.run_dir)
        self.assertTrue(ended, "the run did not reach its end after the outage; journal: %s" % lines[-10:])
        after = lines[outage_began:]

        # The notice, the monitor's reload into the outage, the failed page
        # loads, the guard's loss: each problem with its picture.
        self.assertIn("断线提示", [f[2] for f in after if f[1] == "monitor"])
        self.assertIn(["stop", "挂机辅助", "reason=recovery"], [f[1:4] for f in after])
        game = [f for f in after if f[1] == "game"]
        self.assertEqual([field(f, "reason") for f in game], ["lost", "back"], game)
        self.assertTrue(game[0][2].startswith("游戏画面丢失: "), game[0])
        problems = [f for f in after if f[1] in ("page", "game") and field(f, "reason") != "back"]
        self.assertTrue(any(f[1] == "page" and f[2].startswith("页面加载失败 ") for f in problems), problems)
        for f in problems:
            picture = field(f, "picture")
            self.assertTrue(picture and os.path.isfile(os.path.join(run.run_dir, "logs", picture)),
                            "no picture beside the journal for %s" % f)
        self.assertRegex(game[1][2], r"^游戏画面恢复，离开了 ")
        self.assertIn(["start", "挂机辅助", "reason=guard"], [f[1:4] for f in after])
        self.assertEqual([f for f in after if f[1] == "watchdog"], [], "the watchdog fired on the error page")
        self.assertIn(["stop", "挂机辅助", "reason=end"], [f[1:4] for f in after])
        for quest in quests:
            self.assertTrue(summary["quests"].get(quest, {}).get("finished"), quest + " was not finished")

        # Play resumed: the first click the game recorded after the server's return.
        clicks = [e["serverMs"] for e in run.server.record()["events"]
                  if e.get("type") == "click" and e.get("serverMs", 0) > back_ms]
        self.assertTrue(clicks, "no click after the server came back")
        delay = (clicks[0] - back_ms) / 1000
        print("play resumed %.1f s after the server came back (%.0f s of game time at scale %g)" %
              (delay, delay / TIME_SCALE, TIME_SCALE), flush=True)
        # The guard retries every 30 s of game time; a reload, a look and the
        # restart follow.
        self.assertLess(delay, 60 * TIME_SCALE + 5)
        print("journal around the outage:\n  %s" % "\n  ".join(
            "\t".join(f) for f in after if f[1] not in ("status",)), flush=True)

    def test_maintenance(self):
        # The idle assistant started on the practice server's maintenance
        # page, which shows no game screen: the guard writes the loss within
        # 90 s of game time, reloads until the game page is served again,
        # then the assistant plays its quest to the end.
        settings = {key: "假" for key in CHORE_SETTINGS}
        settings.update({q: "假" for q in QUESTS if q != "帮派任务"})
        run = Run(self, "maintenance", "idle", settings=settings)
        ended = run.program.follow(lambda line, _: line == "status 帮派任务→结束", 240)
        run.program.follow(lambda line, _: False, 2)
        summary = run.report("maintenance")
        lines = journal_lines(run.run_dir)
        self.assertTrue(ended, "the quest did not end after the maintenance; journal: %s" % lines[-10:])
        started = next(f for f in lines if f[1] == "start")
        game = [f for f in lines if f[1] == "game"]
        self.assertEqual([field(f, "reason") for f in game], ["lost", "back"], game)
        self.assertEqual(game[0][2], "游戏画面丢失: 未识别到游戏画面")
        picture = field(game[0], "picture")
        self.assertTrue(picture and os.path.isfile(os.path.join(run.run_dir, "logs", picture)), game[0])
        lost_after = seconds_between(started[0], game[0][0])
        print("the loss was written %.1f s after the start (%.0f s of game time)" %
              (lost_after, lost_after / TIME_SCALE), flush=True)
        self.assertLess(lost_after, 90 * TIME_SCALE)
        self.assertIn(["start", "挂机辅助", "reason=guard"], [f[1:4] for f in lines])
        self.assertTrue(summary["quests"].get("帮派任务", {}).get("finished"), "the guild quest was not finished")

    def test_guard_f12(self):
        # F12 while the guard reloads a page without the game ends the
        # recovery at once: the menus go idle and nothing reloads after it.
        WindowManager(self)
        settings = {key: "假" for key in CHORE_SETTINGS}
        run = Run(self, "maintenance", "idle", settings=settings)
        lost = run.program.follow(lambda line, _: line.startswith("status 游戏画面丢失（"), 60)
        self.assertTrue(lost, "the guard did not take the page for lost; last lines: %s" % run.program.trace[-5:])
        run.program.follow(lambda line, _: "已重新载入 2 次" in line, 30)
        subprocess.run(["xdotool", "key", "F12"], check=True)
        stopped = run.program.follow(lambda line, _: line == "menu idle", 10)
        self.assertTrue(stopped, "F12 did not end the recovery")
        said = run.program.follow(lambda line, _: line == "status 挂机辅助已停止", 5)
        self.assertTrue(said, "the status line does not say the assistant stopped")
        at = len(run.program.trace)
        # Longer than two of the guard's retry intervals.
        run.program.follow(lambda line, _: False, 2 * 30 * TIME_SCALE + 5)
        later = [l for _, l in run.program.trace[at:] if l.startswith(("status", "menu"))]
        self.assertEqual(later, [], "the recovery went on after F12")
        self.assertEqual([f for f in journal_lines(run.run_dir) if f[1] == "stop"][-1][1:4],
                         ["stop", "挂机辅助", "reason=F12"])
        run.report("guard and F12")

    def test_data_check(self):
        # A start whose Plugin files cannot serve is refused at once with
        # one message that names the file: each file a mode needs, removed in
        # turn, and a damaged picture.
        server = driver.PracticeServer(scenario("idle"), TIME_SCALE)
        self.addCleanup(server.stop)
        run_dir = driver.prepare_run_dir()
        program = driver.Program(APP, run_dir, server.url + "game/", None, TIME_SCALE,
                                 extra=["--commands-on-stdin"], stdin=True)
        self.addCleanup(program.stop)
        plugin = os.path.join(run_dir, "Plugin")
        idle_files = ["win.txt", "关闭.bmp", "筋斗云.bmp", "屏.bmp", "滚动条.bmp", "任务+.bmp", "任务-.bmp",
                      "师门任务.bmp", "师门十次.bmp", "试炼之路第一关.bmp"]
        digger_files = ["藏宝图.bmp", "仙王密保.bmp", "仙王宝库结束.bmp", "仓管.bmp"]

        def refused(mode):
            began = time.monotonic()
            program.proc.stdin.write("start %s\n" % mode)
            program.proc.stdin.flush()
            seen = program.follow(lambda line, _: line.startswith(("message ", "menu ")), 10)
            line = program.trace[-1][1] if seen else "(nothing)"
            return line, time.monotonic() - began

        cases = [("idle", f) for f in idle_files] + [("digger", f) for f in digger_files]
        for mode, name in cases:
            with self.subTest(mode=mode, file=name):
                path = os.path.join(plugin, name)
                kept = path + ".kept"
                os.rename(path, kept)
                try:
                    line, took = refused(mode)
                finally:
                    os.rename(kept, path)
                self.assertTrue(line.startswith("message "), line)
                self.assertIn("Plugin/%s：缺少这个文件" % name, line)
                self.assertLess(took, 5)
        path = os.path.join(plugin, "关闭.bmp")
        with open(path, "rb") as f:
            shipped = f.read()
        with open(path, "wb") as f:
            f.write(b"BM")
        line, _ = refused("idle")
        self.assertIn("Plugin/关闭.bmp：文件已损坏（不是能读的 BMP 图片）", line)
        print("%d starts refused, the last: %s" % (len(cases) + 1, line), flush=True)
        self.assertIn("画面检查", line)
        with open(path, "wb") as f:
            f.write(shipped)
        # With the data whole again the mode starts.
        program.proc.stdin.write("start idle\n")
        program.proc.stdin.flush()
        self.assertTrue(program.follow(lambda line, _: line == "menu assistant", 10), program.trace[-3:])
        refusals = [f for f in journal_lines(run_dir) if f[1] == "message"]
        self.assertEqual(len(refusals), len(cases) + 1)

    @staticmethod
    def switch_outage(run, on):
        request = urllib.request.Request(run.server.url + "api/outage", data=json.dumps({"on": on}).encode(),
                                         method="POST")
        with urllib.request.urlopen(request, timeout=10) as r:
            r.read()

    def test_hotkeys(self):
        WindowManager(self)
        run = Run(self, "idle", "idle")
        waiting = run.program.follow(lambda line, _: line == "status 师门任务→寻找任务怪", 120)
        self.assertTrue(waiting, "the sect quest did not reach its long wait")
        window = program_window(run)
        self.assertTrue(window, "no window of the program")

        def position():
            out = subprocess.run(["xdotool", "getwindowgeometry", window[0]], capture_output=True, text=True).stdout
            x, y = out.split("Position:")[1].split()[0].split(",")
            return int(x), int(y)

        def width():
            out = subprocess.run(["xdotool", "getwindowgeometry", window[0]], capture_output=True, text=True).stdout
            return int(out.split("Geometry:")[1].split()[0].split("x")[0])

        # F11 puts the window away while the quest goes on; F11 brings it back.
        shown = position()
        subprocess.run(["xdotool", "key", "F11"], check=True)
        time.sleep(1.0)
        self.assertLessEqual(position()[0] + width(), 0, "F11 left the window on screen at %s" % (position(),))
        put_away_at = time.time() * 1000
        run.program.follow(lambda line, _: False, 8)
        clicks_away = [e for e in run.server.record()["events"] if e["type"] == "click" and e["t"] > put_away_at]
        self.assertTrue(clicks_away, "the quest did not go on while the window was away")
        subprocess.run(["xdotool", "key", "F11"], check=True)
        time.sleep(1.0)
        self.assertEqual(position(), shown, "F11 did not bring the window back")

        # F12 in the middle of a wait: no click reaches the game after it.
        run.program.follow(lambda line, _: line == "status 师门任务→寻找任务怪", 120)
        time.sleep(0.5)
        pressed = time.time() * 1000
        subprocess.run(["xdotool", "key", "F12"], check=True)
        stopped = run.program.follow(lambda line, _: line == "menu idle", 10)
        run.program.follow(lambda line, _: False, 5)
        summary = run.report("hotkeys")
        self.assertTrue(stopped, "F12 did not stop the assistant")
        late = [e for e in run.server.record()["events"] if e["type"] == "click" and e["t"] > pressed + 100]
        self.assertEqual(late, [], "clicks after F12")

    def test_portal(self):
        shots = os.path.join(self.scratch(), "shots")
        os.makedirs(shots)
        run = Run(self, "idle", None, url_path="go/?server=33&pid=0",
                  extra=["--screenshot-dir", shots, "--screenshot-interval", "300"])

        def page_top_left():
            # Client point (10, 60): the advertisement frame on the portal,
            # the game's world once the game page is shown alone.
            names = sorted(os.listdir(shots))
            if not names:
                return None
            from PIL import Image
            try:
                with Image.open(os.path.join(shots, names[-1])) as im:
                    return "%02x%02x%02x" % im.convert("RGB").getpixel((10, 60))
            except OSError:
                return None

        self.assertTrue(wait_for(lambda: page_top_left() == "f4d03f", 30), "the portal's advertisement did not show")
        window = program_window(run)
        self.assertTrue(window, "no window of the program")
        # 查看源文件 (fourth item of the last menu, 帮助) puts the portal's source
        # on the clipboard: open the first menu, walk right to 帮助 (its first item
        # active), down past 使用帮助 and 关于辅助.
        subprocess.run(["xdotool", "mousemove", "--window", window[0], "20", "10", "click", "1"], check=True)
        time.sleep(0.5)
        subprocess.run(["xdotool", "key", "--delay", "150", "Right", "Right", "Right", "Down", "Down", "Down",
                        "Return"], check=True)
        copied = run.program.follow(lambda line, _: line == "message 源文件复制成功,请粘帖查看!", 15)
        self.assertTrue(copied, "查看源文件 did not report the copy")
        clipboard = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True,
                                   text=True, timeout=10).stdout
        with urllib.request.urlopen(run.server.url + "go/?server=33&pid=0", timeout=10) as r:
            portal = r.read().decode("utf-8")
        self.assertEqual(clipboard.replace("\r\n", "\n"), portal.replace("\r\n", "\n"))

        # 智能去广告 sits at client (930, 0), 73 x 24, right of the status line;
        # the client area starts below the menu bar.
        subprocess.run(["xdotool", "mousemove", "--window", window[0], "966", "34", "click", "1"], check=True)
        shown = wait_for(lambda: page_top_left() == "24352c", 30)
        run.report("portal")
        self.assertTrue(shown, "the game page is not shown alone after 智能去广告 (pixel %s)" % page_top_left())

    def test_notify(self):
        # The user's address gets one JSON object per event. The server holds
        # the first request without an answer (the notice, at start, that
        # the last run ended in the middle): the digger plays on regardless,
        # one journal line tells of the failure, and its give-up is posted.
        received = []
        held = threading.Event()
        self.addCleanup(held.set)

        class Hook(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
                received.append((self.path, json.loads(body.decode("utf-8"))))
                if len(received) == 1:
                    held.wait(120)
                    return
                self.send_response(200)
                self.send_header("Content-Length", "0")
                self.end_headers()

        hook = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Hook)
        hook.daemon_threads = True
        threading.Thread(target=hook.serve_forever, daemon=True).start()
        self.addCleanup(hook.server_close)
        self.addCleanup(hook.shutdown)
        secret = "s3cret-7f2a"
        address = "http://127.0.0.1:%d/hook/%s?token=%s" % (hook.server_address[1], secret, secret)

        settings = {key: "假" for key in CHORE_SETTINGS}
        settings.update({"通知网址": address, "桌面通知": "假"})
        run_dir = driver.prepare_run_dir(settings)
        # The journal of a run that ended while the idle assistant ran.
        os.makedirs(os.path.join(run_dir, "logs"))
        today = time.strftime("%Y-%m-%d")
        with open(os.path.join(run_dir, "logs", "journal-%s.log" % today), "w", encoding="utf-8") as f:
            f.write("%s 06:00:00.000\tstart\t挂机辅助\treason=menu\n" % today)
            f.write("%s 06:00:01.000\tstatus\t师门任务→开始\n" % today)
        server = driver.PracticeServer(scenario("digger"), TIME_SCALE)
        self.addCleanup(server.stop)
        program = driver.Program(APP, run_dir, server.url + "game/", "digger", TIME_SCALE)
        self.addCleanup(program.stop)

        message = "Sorry,仓库找不到宝藏图!或者包裹已满!"
        gave_up = program.follow(lambda line, _: line == "message " + message, 300)
        self.assertTrue(gave_up, "no give-up message; last lines: %s" % program.trace[-5:])
        posted = wait_for(lambda: len(received) >= 2, 30)
        self.assertTrue(posted, "posts received: %s" % received)
        self.assertEqual([body["event"] for _, body in received], ["ended-during-run", "gave-up"])
        self.assertEqual(received[1][1]["text"], message)
        self.assertEqual(received[1][1]["title"], "辅助已放弃并停止")
        self.assertTrue(received[1][0].startswith("/hook/" + secret))

        program.stop()
        lines = journal_lines(run_dir)
        failures = [f for f in lines if f[1] == "notify"]
        self.assertEqual(len(failures), 1, failures)
        self.assertIn("通知网址发送失败", failures[0][2])
        for fields in lines:
            self.assertNotIn(secret, "\t".join(fields))
        self.assertEqual(os.stat(os.path.join(run_dir, "Config.ini")).st_mode & 0o777, 0o600)
        print("notify: %d posts, failure line: %s" % (len(received), failures[0][2]), flush=True)

    def test_schedule(self):
        # Nothing is started from the command line: the schedule starts the
        # idle assistant at a start time set two minutes ahead on the wall
        # clock (the automation's waits are scaled, the schedule's clock is
        # not). Its one quest ends the list, and the digger follows.
        now = time.time()
        start_at = time.localtime(now - now % 60 + (180 if now % 60 > 45 else 120))
        start_time = time.strftime("%H:%M", start_at)
        settings = {key: "假" for key in CHORE_SETTINGS}
        settings.update({quest: "假" for quest in QUESTS if quest != "运镖任务"})
        schedule = {"定时启动": {"启用定时": "真", "启动时间": "07:00|" + start_time, "启动日": "一二三四五六日",
                                 "任务完成后": "启用自动挖宝"}}
        run = Run(self, "schedule", None, settings=settings, sections=schedule)

        started = run.program.follow(lambda line, _: line == "menu assistant", 240)
        started_at = time.localtime()
        self.assertTrue(started, "the schedule did not start the idle assistant; last lines: %s" %
                        run.program.trace[-5:])
        self.assertEqual(time.strftime("%H:%M", started_at), start_time, "started at the wrong minute")
        dug = run.program.follow(lambda line, _: line.startswith("status 自动挖宝"), 240)
        run.program.follow(lambda line, _: False, 3)
        summary = run.report("schedule")
        lines = journal_lines(run.run_dir)
        self.assertTrue(dug, "the digger did not follow the list; journal: %s" % lines[-8:])
        starts_and_stops = [f[1:4] for f in lines if f[1] in ("start", "stop")]
        self.assertEqual(starts_and_stops[:4], [["start", "挂机辅助", "reason=schedule"],
                                                ["stop", "挂机辅助", "reason=end"],
                                                ["stop", "挂机辅助", "reason=list done"],
                                                ["start", "自动挖宝", "reason=list done"]])
        started_line = next(f for f in lines if f[1:4] == ["start", "挂机辅助", "reason=schedule"])
        self.assertEqual(started_line[0][11:16], start_time)
        self.assertTrue(summary["quests"].get("运镖任务", {}).get("finished"), "the escort quest was not finished")
        menus = [l for _, l in run.program.trace if l.startswith("menu ")]
        self.assertEqual(menus[:3], ["menu assistant", "menu idle", "menu digger"])
        # The digger went to work: it opened the bag and used the map.
        ended = run.program.follow(lambda line, _: line.startswith("message "), 120)
        summary = run.server.record()["summary"]
        self.assertTrue(ended, "the digger did not reach its end")
        self.assertEqual(summary["dug"], ["1b6928"])
        print("journal of the scheduled run:\n  %s" % "\n  ".join(
            "\t".join(f) for f in lines if f[1] != "status"), flush=True)

    def scratch(self):
        folder = tempfile.mkdtemp(prefix="e2e-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", folder]))
        return folder


def server_elapsed_ms(run):
    """The practice server's clock (ms since its scenario started)."""
    with urllib.request.urlopen(run.server.url + "api/state", timeout=10) as r:
        return json.load(r)["elapsedMs"]


def seconds_between(earlier, later):
    """Seconds between two journal times ("2026-12-13 19:04:05.123")."""
    import datetime
    parse = lambda t: datetime.datetime.strptime(t, "%Y-%m-%d %H:%M:%S.%f")
    return (parse(later) - parse(earlier)).total_seconds()


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.3)
    return False


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: e2e_test.py APP CASE")
    APP = sys.argv[1]
    case = sys.argv[2]
    unittest.main(argv=[sys.argv[0], "EndToEnd.test_" + case])
