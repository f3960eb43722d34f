#!/usr/bin/python3
"""CPU of the program's main process per quest of a practice run.

Starts the practice game and the program on it with the idle assistant
(under Xvfb when there is no display), follows the program's trace, and
samples the main process's CPU time from /proc/PID/stat at every status line
and every half second. Prints, for the chores and for each quest from its
"→开始" to its "→结束", the wall time, the mean CPU (100 % = one core) and
the highest CPU over any 5-second window.

    bench/quest_cpu.py [--app build/app/webgame-assistant] [--time-scale 1]
                       [--scenario idle.json] [--timeout 3600]

Not a test: figures depend on the machine and on what else runs on it.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "practice"))
import driver  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")
WINDOW_S = 5.0


def cpu_seconds(pid):
    """User plus system time of the process, in seconds; None once it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            stat = f.read()
    except OSError:
        return None
    # The fields after the command name, which is in parentheses and may hold blanks.
    fields = stat[stat.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


class Sampler:
    """(wall, cpu) samples of one process."""

    def __init__(self, pid):
        self.pid = pid
        self.samples = []

    def sample(self):
        cpu = cpu_seconds(self.pid)
        if cpu is not None:
            self.samples.append((time.monotonic(), cpu))

    def between(self, start, end):
        return [s for s in self.samples if start <= s[0] <= end]

    def mean_percent(self, start, end):
        inside = self.between(start, end)
        if len(inside) < 2 or inside[-1][0] <= inside[0][0]:
            return float("nan")
        return 100.0 * (inside[-1][1] - inside[0][1]) / (inside[-1][0] - inside[0][0])

    def peak_percent(self, start, end):
        inside = self.between(start, end)
        peak = float("nan")
        j = 0
        for i, (wall, cpu) in enumerate(inside):
            while inside[j][0] < wall - WINDOW_S:
                j += 1
            span = wall - inside[j][0]
            if span >= WINDOW_S * 0.8:
                value = 100.0 * (cpu - inside[j][1]) / span
                peak = value if peak != peak else max(peak, value)
        return peak


def padded(name, width=20):
    """The name padded to a column width, Chinese characters taking two columns."""
    columns = sum(2 if ord(c) > 0x2e7f else 1 for c in name)
    return name + " " * max(0, width - columns)


def follow(program, sampler, timeout):
    """Phases (name, start, end) from the status lines until the last quest ends."""
    phases = []
    open_phase = {}
    started = time.monotonic()
    prologue_start = started
    deadline = started + timeout
    while time.monotonic() < deadline:
        sampler.sample()
        line = None
        try:
            line = program.lines.get(timeout=0.5)
        except Exception:  # queue.Empty: nothing new in half a second
            continue
        if line is None:
            break
        now = time.monotonic()
        sampler.sample()
        if not line.startswith("status "):
            continue
        text = line[len("status "):]
        name, _, what = text.partition("→")
        if what == "开始":
            if prologue_start is not None:
                phases.append(("(start and chores)", prologue_start, now))
                prologue_start = None
            open_phase[name] = now
        elif what == "结束" and name in open_phase:
            phases.append((name, open_phase.pop(name), now))
            if name == "圣兽山":
                break
    return phases


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--app", default=os.path.join(ROOT, "build", "app", "webgame-assistant"))
    parser.add_argument("--time-scale", type=float, default=1.0)
    parser.add_argument("--scenario", default="idle.json")
    parser.add_argument("--timeout", type=float, default=3600)
    args = parser.parse_args()

    if not os.environ.get("DISPLAY"):
        # Runs itself again under a virtual display.
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24",
                               sys.executable] + sys.argv)

    server = driver.PracticeServer(os.path.join(ROOT, "practice", "scenarios", args.scenario),
                                   args.time_scale)
    run_dir = driver.prepare_run_dir()
    program = driver.Program(args.app, run_dir, server.url + "game/", "idle", args.time_scale)
    sampler = Sampler(program.proc.pid)
    began = time.monotonic()
    try:
        phases = follow(program, sampler, args.timeout)
    finally:
        program.stop()
        server.stop()
        shutil.rmtree(run_dir, ignore_errors=True)

    print("practice run, scenario %s, time scale %g: %.0f s, main process pid %d"
          % (args.scenario, args.time_scale, time.monotonic() - began, sampler.pid))
    print("%s %8s %10s %16s" % (padded("phase"), "seconds", "mean CPU", "peak 5 s CPU"))
    for name, start, end in phases:
        print("%s %8.0f %9.1f%% %15.1f%%" % (padded(name), end - start,
                                             sampler.mean_percent(start, end),
                                             sampler.peak_percent(start, end)))
    if not phases or phases[-1][0] != "圣兽山":
        print("the run did not reach the end of 圣兽山 within %g s" % args.timeout)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
