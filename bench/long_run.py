#!/usr/bin/python3
"""Long run of the program on the practice game: the idle assistant and the
treasure digger in a loop for a set time, at a fast time scale. Every
--interval seconds it samples the resident memory of the program and of its
browser processes (every descendant process) and their CPU time; at the end
it prints every sample, the memory slope in MB per hour (least squares over
the samples) and the mean CPU per mode. A benchmark, not a test: it prints figures and
judges nothing.

    xvfb-run -a -s "-screen 0 1280x1024x24" bench/long_run.py [--minutes 30]
        [--time-scale 0.25] [--interval 30] [--warmup 120] [--app build/app/webgame-assistant]

Each round: "stop", the practice game reset to the mode's scenario, the page
reloaded ("go"), then the mode started; a round ends when the mode has done
its work (the idle assistant's last quest ended, the digger gave up for want
of maps) or after --round-limit seconds. The program is driven through its
--commands-on-stdin option.
"""
import argparse
import json
import os
import shutil
import sys
import threading
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "practice"))
import driver  # noqa: E402

PAGE_SIZE = os.sysconf("SC_PAGE_SIZE")
TICKS = os.sysconf("SC_CLK_TCK")
MODES = {
    # mode: (scenario, the trace line that ends its round)
    "idle": ("idle.json", "status 圣兽山→结束"),
    "digger": ("digger.json", "menu idle"),
}


def children_of():
    """Parent pid -> list of child pids, from /proc."""
    tree = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        tree.setdefault(int(fields[1]), []).append(int(name))
    return tree


def descendants(pid):
    tree = children_of()
    out, todo = [], list(tree.get(pid, []))
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(tree.get(p, []))
    return out


def rss_and_cpu(pid):
    """(resident MB, CPU seconds) of one process; (0, 0) when it is gone."""
    try:
        with open("/proc/%d/statm" % pid) as f:
            rss_pages = int(f.read().split()[1])
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        cpu = (int(fields[11]) + int(fields[12])) / TICKS
    except (OSError, IndexError, ValueError):
        return 0.0, 0.0
    return rss_pages * PAGE_SIZE / 2**20, cpu


class Sampler(threading.Thread):
    """Samples the program and its browser processes every interval seconds."""

    def __init__(self, pid, interval, mode_of_now):
        super().__init__(daemon=True)
        self.pid, self.interval, self.mode_of_now = pid, interval, mode_of_now
        self.samples = []  # (time, mode, program MB, browser MB, CPU seconds of all)
        self.done = threading.Event()
        # CPU seconds of browser processes that have ended, so that the total
        # does not drop when one goes away.
        self.cpu_seen = {}

    def sample(self):
        program_mb, program_cpu = rss_and_cpu(self.pid)
        browser_mb = 0.0
        for child in descendants(self.pid):
            mb, cpu = rss_and_cpu(child)
            browser_mb += mb
            self.cpu_seen[child] = max(cpu, self.cpu_seen.get(child, 0.0))
        self.cpu_seen[self.pid] = program_cpu
        self.samples.append((time.monotonic(), self.mode_of_now(), program_mb, browser_mb,
                             sum(self.cpu_seen.values())))

    def run(self):
        self.sample()
        while not self.done.wait(self.interval):
            self.sample()


def slope_mb_per_hour(points):
    """Least-squares slope of (seconds, MB) points, in MB per hour."""
    if len(points) < 2:
        return float("nan")
    n = len(points)
    mx = sum(t for t, _ in points) / n
    my = sum(v for _, v in points) / n
    sxx = sum((t - mx) ** 2 for t, _ in points)
    if sxx == 0:
        return float("nan")
    return sum((t - mx) * (v - my) for t, v in points) / sxx * 3600


def reset_game(server, scenario):
    with open(os.path.join(ROOT, "practice", "scenarios", scenario), encoding="utf-8") as f:
        body = f.read().encode("utf-8")
    request = urllib.request.Request(server.url + "api/reset", data=body, method="POST",
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=10) as r:
        json.load(r)


def send(program, command):
    program.proc.stdin.write(command + "\n")
    program.proc.stdin.flush()


def run_rounds(program, server, args, current):
    """Alternates the modes until the time is up; returns the rounds run."""
    end = time.monotonic() + args.minutes * 60
    rounds = []
    order = ["idle", "digger"]
    i = 0
    while time.monotonic() < end:
        mode = order[i % len(order)]
        scenario, finished = MODES[mode]
        send(program, "stop")
        program.follow(lambda line, _: line == "menu idle", 10)
        reset_game(server, scenario)
        send(program, "go")
        time.sleep(max(3.0, 8 * args.time_scale))
        current[0] = mode
        began = time.monotonic()
        send(program, "start " + mode)
        limit = min(args.round_limit, max(1.0, end - time.monotonic()))
        # The digger's round ends with the menus going idle after its start.
        seen_start = [mode == "idle"]

        def until(line, _):
            if line.startswith("menu digger"):
                seen_start[0] = True
            return seen_start[0] and line == finished

        ok = program.follow(until, limit)
        rounds.append((mode, time.monotonic() - began, ok))
        print("round %d: %s, %.0f s%s" % (i + 1, mode, time.monotonic() - began,
                                           "" if ok else " (cut at the time limit)"), flush=True)
        current[0] = "between"
        i += 1
        if program.proc.poll() is not None:
            print("the program ended early with code %s" % program.proc.returncode, flush=True)
            break
    return rounds


def print_curve(all_samples):
    """Every sample: the resident memory of the program and of its browser."""
    t0 = all_samples[0][0]
    print("resident memory per sample (program, browser processes together):")
    for t, mode, program_mb, browser_mb, _ in all_samples:
        print("  %6.0f s  %-7s  program %5.0f MB  browser %5.0f MB" % (t - t0, mode, program_mb,
                                                                       browser_mb))
    print("peak: program %.0f MB, browser %.0f MB" % (max(s[2] for s in all_samples),
                                                     max(s[3] for s in all_samples)))


def report(all_samples, warmup):
    # The start (browser and page coming up) is not growth: the slope counts
    # from the first sample after the warm-up.
    samples = [s for s in all_samples if s[0] - all_samples[0][0] >= warmup] or all_samples
    t0 = samples[0][0]
    total = [(t - t0, p + b) for t, _, p, b, _ in samples]
    prog = [(t - t0, p) for t, _, p, _, _ in samples]
    browser = [(t - t0, b) for t, _, _, b, _ in samples]
    print("samples: %d over %.1f min after a warm-up of %.0f s" % (len(samples), (samples[-1][0] - t0) / 60,
                                                                   warmup))
    print("resident memory at start / end: program %.0f / %.0f MB, browser %.0f / %.0f MB" % (
        samples[0][2], samples[-1][2], samples[0][3], samples[-1][3]))
    print("memory slope: program %+.1f MB/h, browser %+.1f MB/h, together %+.1f MB/h" % (
        slope_mb_per_hour(prog), slope_mb_per_hour(browser), slope_mb_per_hour(total)))
    # CPU: the share of one core between consecutive samples, by the mode
    # that ran at the later one.
    per_mode = {}
    for (t1, _, _, _, c1), (t2, mode, _, _, c2) in zip(samples, samples[1:]):
        if t2 > t1:
            per_mode.setdefault(mode, []).append((c2 - c1) / (t2 - t1) * 100)
    for mode, shares in sorted(per_mode.items()):
        print("mean CPU while %s: %.1f %% of one core (%d intervals)" % (
            mode, sum(shares) / len(shares), len(shares)))


def show_journal(run_dir):
    """How many lines the run journal got, its first lines and its problems."""
    logs = os.path.join(run_dir, "logs")
    lines = []
    for name in sorted(os.listdir(logs)) if os.path.isdir(logs) else []:
        if name.endswith(".log"):
            with open(os.path.join(logs, name), encoding="utf-8") as f:
                lines += [line.rstrip("\n") for line in f]
    problems = [line for line in lines if "\tpicture=" in line]
    print("journal: %d lines, %d with a picture; the first lines:" % (len(lines), len(problems)))
    for line in lines[:6] + problems[:3]:
        print("  " + line)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--app", default=None, help="the program (default build/app/webgame-assistant)")
    parser.add_argument("--minutes", type=float, default=30)
    parser.add_argument("--time-scale", type=float, default=0.25)
    parser.add_argument("--interval", type=float, default=30, help="seconds between two samples")
    parser.add_argument("--warmup", type=float, default=120, help="seconds left out of the slope")
    parser.add_argument("--round-limit", type=float, default=900, help="seconds at most per round")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        parser.error("needs a display: run it under xvfb-run")
    app = driver.find_app(args.app)
    server = driver.PracticeServer(os.path.join(ROOT, "practice", "scenarios", "idle.json"),
                                   args.time_scale)
    run_dir = driver.prepare_run_dir()
    program = driver.Program(app, run_dir, server.url + "game/", None, args.time_scale,
                             ["--commands-on-stdin"], stdin=True)
    current = ["loading"]
    sampler = Sampler(program.proc.pid, args.interval, lambda: current[0])
    sampler.start()
    try:
        # The first page load, then the rounds.
        time.sleep(5)
        run_rounds(program, server, args, current)
    finally:
        sampler.done.set()
        sampler.join()
        sampler.sample()
        program.stop()
        server.stop()
        show_journal(run_dir)
        shutil.rmtree(run_dir, ignore_errors=True)
    print("program %s, time scale %g, %g minutes, a sample every %g s" % (
        app, args.time_scale, args.minutes, args.interval))
    print_curve(sampler.samples)
    report(sampler.samples, args.warmup)


if __name__ == "__main__":
    main()
