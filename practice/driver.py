#!/usr/bin/python3
"""Runs the program against the practice game: starts the practice server on
a free port of 127.0.0.1 with a scenario, then the program with its address
bar at the game, a mode started, and its trace on; follows the trace until a
condition holds or time runs out, then ends both and returns what happened.

Used by the demonstration of scripts/run.sh and by the end-to-end tests.
"""
import json
import os
import queue
import re
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def write_config(run_dir, overrides=None, sections=None):
    """Config.ini (GBK on disk) from the demo settings, with items replaced
    and sections ({name: {key: value}}) added."""
    with open(os.path.join(HERE, "config-demo.ini"), encoding="utf-8") as f:
        lines = f.read().splitlines()
    overrides = dict(overrides or {})
    out = []
    for line in lines:
        key = line.split("=", 1)[0]
        if "=" in line and key in overrides:
            line = "%s=%s" % (key, overrides.pop(key))
        out.append(line)
    if overrides:
        raise ValueError("unknown settings: %s" % ", ".join(overrides))
    for name, items in (sections or {}).items():
        out.append("[%s]" % name)
        out += ["%s=%s" % item for item in items.items()]
    with open(os.path.join(run_dir, "Config.ini"), "wb") as f:
        f.write(("\r\n".join(out) + "\r\n").encode("gbk"))


class PracticeServer:
    def __init__(self, scenario, time_scale=None):
        args = ["/usr/bin/python3", os.path.join(HERE, "server.py"), "--port", "0"]
        if scenario:
            args += ["--scenario", scenario]
        if time_scale is not None:
            args += ["--time-scale", str(time_scale)]
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        m = re.match(r"listening on (http://127\.0\.0\.1:\d+/)", line)
        if not m:
            self.proc.kill()
            raise RuntimeError("the practice server did not start: %r" % line)
        self.url = m.group(1)

    def record(self):
        with urllib.request.urlopen(self.url + "api/record", timeout=10) as r:
            return json.load(r)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()


class Program:
    """The program, its trace lines arriving on a queue."""

    def __init__(self, app, run_dir, url, start, time_scale, extra=(), stdin=False):
        # run_dir None: the program's own choice (an installed program's is
        # the user's data folder).
        args = [app] + (["--run-dir", run_dir] if run_dir else []) + [
            "--url", url, "--time-scale", str(time_scale), "--trace", "--answer-message-boxes"]
        if start:
            args += ["--start", start]
        args += list(extra)
        env = dict(os.environ, QT_QPA_PLATFORM="xcb")
        # stdin: a pipe the caller writes commands to (--commands-on-stdin).
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE if stdin else None, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, env=env)
        self.lines = queue.Queue()
        self.trace = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def follow(self, until, timeout, echo=None):
        """Collects trace lines until until(line, trace) holds, the program
        ends, or timeout seconds pass; True when the condition held."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            try:
                line = self.lines.get(timeout=min(left, 0.5))
            except queue.Empty:
                continue
            if line is None:
                return False
            self.trace.append((time.time(), line))
            if echo:
                echo(line)
            if until(line, self.trace):
                return True

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def find_app(build=None):
    for candidate in ([build] if build else []) + [os.path.join(ROOT, "build", "app", "webgame-assistant")]:
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    raise FileNotFoundError("the program is not built: run scripts/build.sh")


def prepare_run_dir(settings=None, sections=None):
    # PRACTICE_PLUGIN_DIR: a Plugin folder to play with instead of the shipped
    # one (a run with data remade in the screen check).
    plugin = os.environ.get("PRACTICE_PLUGIN_DIR") or os.path.join(ROOT, "Plugin")
    run_dir = tempfile.mkdtemp(prefix="practice-run-")
    shutil.copytree(plugin, os.path.join(run_dir, "Plugin"))
    write_config(run_dir, settings, sections)
    return run_dir
