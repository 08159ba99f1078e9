"""The debug adapter of `hearth run --debug`: an editor's session against tests/games/debug_target.

Breakpoints in a component's method (set before boot, verified once the script loads), reading a local, a
table field and an engine object's registered fields, evaluating in a frame, stepping over, stepping into a
coroutine (with the resuming frames below it), a breakpoint in a file no script loads staying unverified, a
log point, a conditional breakpoint, a breakpoint set after its file loaded keeping the JIT on, stopping at
the line that raises an error (in the method and inside a coroutine), pausing and the run's end.

usage: dap_session_test.py HEARTH GAME_DIR
"""
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "peers"))
from dap_client import DapClient  # noqa: E402

hearth, game = sys.argv[1], os.path.realpath(sys.argv[2])
hero = os.path.join(game, "lua", "components", "Hero.lua")
not_loaded = os.path.join(game, "lua", "NotLoaded.lua")
main = os.path.join(game, "lua", "Main.lua")
with open(main, encoding="utf-8") as f:
    hero_made = [n for n, line in enumerate(f, 1) if "return Hero.New(component)" in line][0]
marks = {}
with open(hero, encoding="utf-8") as f:
    for number, line in enumerate(f, 1):
        m = re.search(r"-- @(\w+)", line)
        if m:
            marks[m.group(1)] = number

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def by_name(variables, name):
    for v in variables:
        if v["name"] == name:
            return v
    raise AssertionError("no variable %s among %s" % (name, [v["name"] for v in variables]))


work = tempfile.mkdtemp()
process = subprocess.Popen(
    [hearth, "run", game, "--headless", "--dt", "0.02", "--data-dir", os.path.join(work, "data"),
     "--log", os.path.join(work, "log.txt"), "--debug", "0", "--debug-wait"],
    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=dict(os.environ, HEARTH_DEBUG_TARGET_HOLD="1"))
port_found = threading.Event()
port = []


def drain():
    for line in process.stderr:
        m = re.search(r"debug adapter listening on 127\.0\.0\.1:(\d+)", line)
        if m and not port:
            port.append(int(m.group(1)))
            port_found.set()


threading.Thread(target=drain, daemon=True).start()
try:
    if not port_found.wait(30):
        raise AssertionError("hearth never said where the debug adapter listens")
    client = DapClient(port[0])

    caps = client.request("initialize", {"adapterID": "hearth", "linesStartAt1": True, "pathFormat": "path"})
    check(caps.get("supportsConditionalBreakpoints") and caps.get("supportsLogPoints"), "capabilities")
    client.wait_event("initialized")
    client.request("attach", {})
    set_hero = client.request("setBreakpoints", {"source": {"path": hero}, "breakpoints": [{"line": marks["enter"]}]})
    enter_id = set_hero["breakpoints"][0]["id"]
    check(set_hero["breakpoints"][0]["verified"] is False, "before boot the component's script is not loaded yet")
    set_other = client.request("setBreakpoints", {"source": {"path": not_loaded}, "breakpoints": [{"line": 2}]})
    other = set_other["breakpoints"][0]
    check(other["verified"] is False, "a breakpoint in a file that is not loaded is unverified")
    client.request("setExceptionBreakpoints", {"filters": ["error"]})
    client.request("configurationDone")

    changed = client.wait_event("breakpoint", lambda e: e["body"]["breakpoint"]["id"] == enter_id)
    check(changed["body"]["breakpoint"]["verified"] is True, "the breakpoint is verified once its script loads")

    # Stopped in the component's method, in the editor's file.
    stop = client.wait_event("stopped")
    check(stop["body"]["reason"] == "breakpoint", "stopped at a breakpoint")
    frames = client.request("stackTrace", {"threadId": 1})["stackFrames"]
    top = frames[0]
    check(top.get("source", {}).get("path") == hero and top["line"] == marks["enter"],
          "the top frame is Hero.lua line %d: %s" % (marks["enter"], top))
    check("LateUpdate" in top["name"], "the frame names the method: " + top["name"])

    # Step over: one line on, in the same frame.
    client.request("next", {"threadId": 1})
    stop = client.wait_event("stopped")
    frames = client.request("stackTrace", {"threadId": 1})["stackFrames"]
    check(stop["body"]["reason"] == "step" and frames[0]["line"] == marks["over"], "step over reaches the next line")

    scopes = client.request("scopes", {"frameId": frames[0]["id"]})["scopes"]
    check([s["name"] for s in scopes] == ["Locals", "Upvalues", "Globals"], "locals, upvalues and globals")
    local_vars = client.request("variables", {"variablesReference": scopes[0]["variablesReference"]})["variables"]
    check(by_name(local_vars, "count")["value"] == "1", "the local count is 1")
    this = by_name(local_vars, "self")
    fields = client.request("variables", {"variablesReference": this["variablesReference"]})["variables"]
    stats = client.request("variables", {"variablesReference": by_name(fields, "stats")["variablesReference"]})["variables"]
    check(by_name(stats, "name")["value"] == '"hero"' and by_name(stats, "hits")["value"] == "0",
          "a table field, expanded: %s" % stats)
    component = by_name(fields, "component")
    check(component["type"] == "LuaComponentWithLateUpdate" and component["variablesReference"] > 0,
          "an engine object shows its registered class: %s" % component)
    members = client.request("variables", {"variablesReference": component["variablesReference"]})["variables"]
    check(by_name(members, "moduleName")["value"] == '"Hero"', "an engine object's field")
    owner = by_name(members, "sceneObject")
    owner_fields = client.request("variables", {"variablesReference": owner["variablesReference"]})["variables"]
    check(by_name(owner_fields, "name")["value"] == '"Hero"', "its scene object's name, through the type registry")
    upvalues = client.request("variables", {"variablesReference": scopes[1]["variablesReference"]})["variables"]
    check(any(v["name"] == "fail" for v in upvalues), "upvalues: the local function fail")
    result = client.request("evaluate", {"expression": "self.stats.name .. count", "frameId": frames[0]["id"]})
    check(result["result"] == '"hero1"', "evaluate in the frame: " + result["result"])

    # Step into the coroutine the scheduler starts; the method's frame lies below it.
    client.request("setBreakpoints", {"source": {"path": hero}, "breakpoints": [{"line": marks["start"]}]})
    client.request("continue", {"threadId": 1})
    stop = client.wait_event("stopped")
    frames = client.request("stackTrace", {"threadId": 1})["stackFrames"]
    check(frames[0]["line"] == marks["start"], "continued to the line that starts the coroutine")
    client.request("stepIn", {"threadId": 1})
    stop = client.wait_event("stopped")
    frames = client.request("stackTrace", {"threadId": 1})["stackFrames"]
    check(stop["body"]["reason"] == "step" and frames[0]["line"] == marks["inside"],
          "step in lands in the coroutine: %s" % frames[0])
    check(any("LateUpdate" in f["name"] and f["line"] == marks["start"] for f in frames[1:]),
          "the call stack goes on below the coroutine: %s" % [(f["name"], f["line"]) for f in frames])

    # Stepping over the wait: the step ends in the coroutine once the scheduler resumes it, a frame later.
    client.request("next", {"threadId": 1})
    client.wait_event("stopped")
    frames = client.request("stackTrace", {"threadId": 1})["stackFrames"]
    check(frames[0]["line"] == marks["yield"], "step over to the wait")
    client.request("next", {"threadId": 1})
    client.wait_event("stopped")
    frames = client.request("stackTrace", {"threadId": 1})["stackFrames"]
    check(frames[0]["line"] == marks["resumed"], "step over the wait lands after it, when resumed: %s" % frames[0])
    check(not any(f["name"].startswith("Hero.LateUpdate") and f["line"] == marks["start"] for f in frames),
          "resumed by the scheduler, not from the method: %s" % [(f["name"], f["line"]) for f in frames])

    # A log point and a conditional breakpoint; and a breakpoint set in Main.lua long after it loaded (on a
    # line that ran once, at the start), which leaves the JIT on as a breakpoint set before it loaded would.
    late = client.request("setBreakpoints", {"source": {"path": main}, "breakpoints": [{"line": hero_made}]})
    check(late["breakpoints"][0]["verified"] is True, "a breakpoint in a loaded file is verified at once")
    client.request("setBreakpoints", {"source": {"path": hero}, "breakpoints": [
        {"line": marks["log"], "logMessage": "count is {count}"},
        {"line": marks["condition"], "condition": "logged == 3"}]})
    client.request("continue", {"threadId": 1})
    stop = client.wait_event("stopped")
    frames = client.request("stackTrace", {"threadId": 1})["stackFrames"]
    check(stop["body"]["reason"] == "breakpoint" and frames[0]["line"] == marks["condition"],
          "the conditional breakpoint stops")
    value = client.request("evaluate", {"expression": "logged", "frameId": frames[0]["id"]})["result"]
    check(value == "3", "it stops only when its condition holds: logged = " + value)
    jit_on = client.request("evaluate", {"expression": "jit.status()", "frameId": frames[0]["id"]})["result"]
    check(jit_on == "true", "with the late breakpoint in Main.lua the JIT stays on: jit.status() = " + jit_on)
    client.request("setBreakpoints", {"source": {"path": main}, "breakpoints": []})
    logs = [e["body"]["output"] for e in client.take_events("output")]
    check(logs == ["count is 2\n", "count is 3\n"], "the log point wrote each pass: %s" % logs)
    check(client.failed_request("evaluate", {"expression": "nosuch.field", "frameId": frames[0]["id"]}) != "",
          "an evaluation error is the request's failure")

    # Stop on an error, at the raising line.
    client.request("setBreakpoints", {"source": {"path": hero}, "breakpoints": []})
    client.request("continue", {"threadId": 1})
    stop = client.wait_event("stopped")
    frames = client.request("stackTrace", {"threadId": 1})["stackFrames"]
    check(stop["body"]["reason"] == "exception" and "boom at 5" in stop["body"].get("text", ""),
          "stopped on the error: %s" % stop["body"])
    check(frames[0]["line"] == marks["raise"] and frames[0].get("source", {}).get("path") == hero,
          "at the raising line: %s" % frames[0])

    # An error inside a coroutine the scheduler runs: the stop is in the coroutine, at its line.
    client.request("continue", {"threadId": 1})
    stop = client.wait_event("stopped")
    frames = client.request("stackTrace", {"threadId": 1})["stackFrames"]
    check(stop["body"]["reason"] == "exception" and frames[0]["line"] == marks["coerror"] and
          frames[0].get("source", {}).get("path") == hero, "stopped in the failing coroutine: %s" % frames[0])
    why = client.request("evaluate", {"expression": "why", "frameId": frames[0]["id"]})["result"]
    check(why == '"late"', "its locals are readable: why = " + why)

    # The run goes on with nothing to stop it: pause it, and let it end from the paused frame.
    client.request("continue", {"threadId": 1})
    client.request("pause", {"threadId": 1})
    stop = client.wait_event("stopped")
    frames = client.request("stackTrace", {"threadId": 1})["stackFrames"]
    check(stop["body"]["reason"] == "pause" and
          frames[0].get("source", {}).get("path", "").startswith(os.path.join(game, "lua") + os.sep),
          "pause stops in the game's scripts: %s" % frames[0])
    client.request("evaluate", {"expression": "Finish()", "frameId": frames[0]["id"]})
    client.request("continue", {"threadId": 1})
    exited = client.wait_event("exited")
    check(exited["body"]["exitCode"] == 0, "the run ends normally")
    check(not any(e["event"] == "breakpoint" and e["body"]["breakpoint"]["id"] == other["id"] for e in client.all_events),
          "the breakpoint in the file no script loaded was never verified")
    client.close()
    status = process.wait(timeout=30)
    check(status == 0, "hearth exited with 0, got %d" % status)
except Exception as e:  # a protocol failure: report it as one
    failures.append(repr(e))
    print("FAIL", repr(e), flush=True)
finally:
    if process.poll() is None:
        process.kill()
        process.wait()
    if failures:
        try:
            print("--- log\n" + open(os.path.join(work, "log.txt"), encoding="utf-8", errors="replace").read()[-4000:])
        except OSError:
            pass

sys.exit(1 if failures else 0)
