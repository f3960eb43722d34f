#!/usr/bin/python3
"""The installed program as an unprivileged user sees it (run by
scripts/package-test.sh under Xvfb, as that user): the first start makes the
run directory in the user's data folder with the shipped data, the browser's
processes run sandboxed, the practice game plays (the treasure digger digs a
map), the start is quiet on stderr, and --no-browser-sandbox turns the
sandbox off saying so once.

    installed_program_check.py PRACTICE_DIR [APP]
"""
import filecmp
import os
import subprocess
import sys
import tempfile
import time

PRACTICE = os.path.abspath(sys.argv[1])
APP = sys.argv[2] if len(sys.argv) > 2 else "/usr/bin/webgame-assistant"
SHIPPED = os.path.join(os.path.dirname(os.path.dirname(APP)), "share", "webgame-assistant")
sys.path.insert(0, PRACTICE)
import driver  # noqa: E402


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def engine_processes():
    """This user's browser engine processes: command line and seccomp mode
    (2 where the sandbox's system call filter is on, as in a renderer)."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            # Not the owner of /proc/PID: a sandboxed process is not dumpable,
            # and its /proc entries then belong to root.
            with open("/proc/%s/status" % pid) as f:
                status = dict(line.split(":", 1) for line in f if ":" in line)
            if int(status["Uid"].split()[0]) != os.getuid():
                continue
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                args = f.read().decode("utf-8", "replace").split("\0")
        except (OSError, KeyError, ValueError):
            continue
        if args and os.path.basename(args[0]) == "QtWebEngineProcess":
            found.append((args, int(status.get("Seccomp", "0").strip() or 0)))
    return found


def first_start(data_home):
    run_dir = os.path.join(data_home, "webgame-assistant")
    if os.path.exists(run_dir):
        fail("the run directory exists before the first start: " + run_dir)
    done = subprocess.run([APP, "--url", "about:blank", "--quit-after", "3000", "--answer-message-boxes"],
                          capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        fail("the first start ended with %d: %s" % (done.returncode, done.stderr))
    if "浏览器沙箱已关闭" in done.stderr:
        fail("the sandbox was turned off for an unprivileged user: " + done.stderr)
    if "Init Parameters" in done.stderr:
        fail("the browser engine's report was printed without --verbose: " + done.stderr)
    shipped = sorted(os.listdir(os.path.join(SHIPPED, "Plugin")))
    made = sorted(os.listdir(os.path.join(run_dir, "Plugin")))
    if made != shipped:
        fail("Plugin/ in the run directory holds %s, shipped %s" % (made, shipped))
    match, mismatch, errors = filecmp.cmpfiles(os.path.join(SHIPPED, "Plugin"), os.path.join(run_dir, "Plugin"),
                                               shipped, shallow=False)
    if mismatch or errors:
        fail("copied files differ from the shipped ones: %s" % (mismatch + errors))
    for name in ("Config.ini", "升级日志.txt"):
        if not os.path.isfile(os.path.join(run_dir, name)):
            fail(name + " is missing from the run directory")
    print("first start made %s with %d shipped files" % (run_dir, len(made)), flush=True)
    return run_dir


def play(run_dir):
    driver.write_config(run_dir)
    server = driver.PracticeServer(os.path.join(PRACTICE, "scenarios", "digger.json"), 0.25)
    program = driver.Program(APP, None, server.url + "game/", "digger", 0.25)
    began = time.monotonic()
    engines = {}
    last_look = [0.0]
    try:
        def dug(line, trace):
            if time.monotonic() - last_look[0] > 2:
                last_look[0] = time.monotonic()
                for args, seccomp in engine_processes():
                    engines[" ".join(args) + " seccomp=%d" % seccomp] = (args, seccomp)
            return line.startswith("status ") and server.record()["summary"]["dug"]

        played = program.follow(dug, 600)
    finally:
        program.stop()
        summary = server.record()["summary"]
        server.stop()
    # Renderers are forked from the engine's zygote and keep its command line.
    if not any(seccomp == 2 for _, seccomp in engines.values()):
        fail("no browser process ran with the sandbox's system call filter: %s" % list(engines))
    unsandboxed = [" ".join(args) for args, _ in engines.values() if "--no-sandbox" in args]
    if unsandboxed:
        fail("browser processes started without the sandbox: %s" % unsandboxed)
    if not played:
        fail("the digger dug no map on the practice game: %s" % summary)
    print("%d browser processes seen, none with --no-sandbox, %d filtered by the sandbox; "
          "the digger dug %s in %.0f s"
          % (len(engines), sum(seccomp == 2 for _, seccomp in engines.values()), ", ".join(summary["dug"]), time.monotonic() - began), flush=True)


def sandbox_off_on_request():
    """--no-browser-sandbox turns it off and says so, once."""
    done = subprocess.run([APP, "--no-browser-sandbox", "--url", "about:blank", "--quit-after", "3000",
                           "--answer-message-boxes"], capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        fail("the start with --no-browser-sandbox ended with %d: %s" % (done.returncode, done.stderr))
    said = [line for line in done.stderr.splitlines() if "浏览器沙箱已关闭" in line]
    if said != ["浏览器沙箱已关闭：按 --no-browser-sandbox 选项"] or "Sandboxing disabled" in done.stderr:
        fail("--no-browser-sandbox was not said once: " + done.stderr)
    print("--no-browser-sandbox: " + said[0], flush=True)


def main():
    if os.getuid() == 0:
        fail("run as an unprivileged user")
    with tempfile.TemporaryDirectory() as data_home:
        os.environ["XDG_DATA_HOME"] = data_home
        run_dir = first_start(data_home)
        play(run_dir)
        sandbox_off_on_request()
    print("the installed program works for an unprivileged user", flush=True)


if __name__ == "__main__":
    main()
