"""A watched run (hearth run SRC --watch) while this script edits the game's files, each edit replacing the
file at once as editors do (a hidden temporary file renamed into place); every wait is for a log line, bounded.
  1. An edited script is running within two frames of the first frame that sees it on disk, the log names
     the reloaded scripts, and a counter kept in a global goes on.
  2. A broken edit is reported, the game keeps running the old version.
  3. A fixed edit is picked up again.
  4. An edited bundle asset is read anew at its next load.
"""
import os
import re
import shutil
import subprocess
import sys
import time

hearth, game, work = sys.argv[1:4]
src = os.path.join(work, "src")
shutil.copytree(game, src, ignore=shutil.ignore_patterns("driver.py"))
log_path = os.path.join(work, "log.txt")
env = dict(os.environ, HEARTH_TEST_SRC=src, XDG_CACHE_HOME=os.path.join(work, "cache"))
# Real time (60 frames a second), bounded by 60 s of game time.
proc = subprocess.Popen([hearth, "run", src, "--headless", "--watch", "--seconds", "60",
                         "--data-dir", os.path.join(work, "data"), "--log", log_path],
                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)


def fail(what):
    proc.kill()
    proc.wait()
    print("FAIL:", what)
    print("--- log")
    print(open(log_path, encoding="utf-8", errors="replace").read()[-6000:] if os.path.exists(log_path) else "(none)")
    sys.exit(1)


def lines():
    try:
        return open(log_path, encoding="utf-8", errors="replace").read().splitlines()
    except FileNotFoundError:
        return []


def wait_for(pattern, after=0, bound=20.0):
    """The first log line from index `after` on that matches, with its index and match; fails after `bound` s."""
    deadline = time.monotonic() + bound
    rx = re.compile(pattern)
    while time.monotonic() < deadline:
        have = lines()
        for i in range(after, len(have)):
            m = rx.search(have[i])
            if m:
                return i, m
        if proc.poll() is not None:
            fail(f"the game ended (status {proc.returncode}) before a line matching {pattern!r}")
        time.sleep(0.02)
    fail(f"no log line matching {pattern!r} within {bound} s")


def replace(relative, text):
    path = os.path.join(src, relative)
    temp = os.path.join(os.path.dirname(path), "." + os.path.basename(path) + ".tmp")
    with open(temp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(temp, path)


def hot(version, body=None):
    body = body or f"return {version}"
    return (f"-- version {version}\nHotCalls = HotCalls or 0\n"
            f"function HotVersion()\n    HotCalls = HotCalls + 1\n    {body}\nend\n")


at, m = wait_for(r"watch test: running version 1 at frame (\d+) after (\d+) calls")
wait_for(r"watch test: note says first", at)

# 1. A good edit.
replace("lua/Hot.lua", hot(2))
seen, d = wait_for(r"watch test: version 2 on disk at frame (\d+)", at)
run, r = wait_for(r"watch test: running version 2 at frame (\d+) after (\d+) calls", at)
disk_frame, run_frame = int(d.group(1)), int(r.group(1))
if not (0 <= run_frame - disk_frame <= 1):
    fail(f"version 2 was on disk at frame {disk_frame} but ran from frame {run_frame}: not within two frames")
if int(r.group(2)) <= int(m.group(2)):
    fail("the call counter kept in a global started again after the reload")
_, w = wait_for(r"watch: lua/Hot\.lua changed: reloaded the scripts (.*)$", at)
if not {"main", "hot"} <= set(w.group(1).split(", ")):
    fail(f"the reload does not name main and hot: {w.group(1)!r}")

# 2. A broken edit: reported, and the game goes on with version 2.
replace("lua/Hot.lua", hot(3, "return = 3"))
err, e = wait_for(r"watch: lua/Hot\.lua has an error; the running version is kept: (.*)$", run)
if "lua/Hot.lua:5:" not in e.group(1):
    fail(f"the error does not name the file and line: {e.group(1)!r}")
seen3, _ = wait_for(r"watch test: version 3 on disk", run)
wait_for(r"watch test: alive at frame \d+, running version 2$", max(err, seen3) + 1)
if any("running version 3" in l for l in lines()):
    fail("the broken version ran")

# 4. A bundle asset (while the broken script waits for its fix).
replace("bundles/data/note.txt", "second")
wait_for(r"watch: bundles/data/note\.txt changed: bundle data is read again at its next load", err)
wait_for(r"watch test: note says second", err)

# 3. The fix: picked up, and version 4 ends the run.
replace("lua/Hot.lua", hot(4))
wait_for(r"watch test: running version 4 at frame \d+", err)
wait_for(r"watch test: done", err)
try:
    status = proc.wait(timeout=20)
except subprocess.TimeoutExpired:
    fail("the game did not end after version 4")
if status != 0:
    fail(f"exit status {status}")
