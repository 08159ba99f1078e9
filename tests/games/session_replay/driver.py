"""A session recorded against the game server peer and the HTTP peer, then replayed with the peer stopped: the replay writes the
same log byte for byte (the wall-clock line of the script host's start aside) with both peers stopped. The
recording is readable by its owner only (even when the file existed with a wider mode) and holds no value of a
secret setting, not even inside a Base64 payload. A run whose script sends something else diverges with exit
status 3 and a message that names the frame and the channel and shows both values, for a frame on the
game connection as for an HTTP request and a call-out to the host. The session ends with a background
download, whose progress and file the replay hands over at the recorded frames."""
import base64
import json
import os
import signal
import stat
import subprocess
import sys

hearth, game, work = sys.argv[1:4]
peers = os.environ["HEARTH_TEST_PEERS"]
TOKEN = "tok-5f2a9c81e4"
XXTEA = "xxtea-key-77aa31"
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def run(name, *extra, env_extra=None):
    env = dict(os.environ, PEER_PORT=port, HTTP_PORT=http_port, SESSION_TOKEN=TOKEN, **(env_extra or {}))
    log = f"{work}/{name}.log"
    args = [hearth, "run", game, "--headless", "--dt", "0.02", "--frames", "200000", "--data-dir",
            f"{work}/{name}-data", "--log", log, "--set", f"login_token={TOKEN}", "--set", f"xxtea_key={XXTEA}",
            *extra]
    r = subprocess.run(args, env=env, capture_output=True, text=True, timeout=120)
    return r.returncode, open(log, encoding="utf-8", errors="replace").read().splitlines()


def comparable(lines):
    return [l for l in lines if not l.startswith("Register lua type cost time:")]


peer = subprocess.Popen(["/usr/bin/python3", f"{peers}/game_server.py", "--lifetime", "60"],
                        stdout=subprocess.PIPE, text=True)
port = peer.stdout.readline().split()[1]
http_peer = subprocess.Popen(["/usr/bin/python3", f"{peers}/http_server.py", "--lifetime", "60"],
                             stdout=subprocess.PIPE, text=True)
http_port = http_peer.stdout.readline().split()[1]
recording = f"{work}/session.jsonl"
with open(recording, "w") as f:  # a wider mode to start with: the recorder narrows it
    f.write("old")
os.chmod(recording, 0o644)
try:
    status, recorded = run("record", "--record", recording, "--input", f"{game}/input.jsonl")
finally:
    for p in (peer, http_peer):
        p.send_signal(signal.SIGTERM)
        p.wait(timeout=10)
check(status == 0, f"the recorded run ends with 0, got {status}")
check(any(l.endswith("[Log]disconnected") for l in recorded), "the recorded run went through the game connection")
check(any("[Log]POST 200 " in l for l in recorded), "the recorded run went through the HTTP requests")
check(any(l.endswith("[Log]session done") for l in recorded), "the recorded run got the host's login answer")
check(any("[Log]download done" in l and " nil 300000 " in l for l in recorded), "the recorded run downloaded the file")
check(any(l.endswith("[Log]back at frame 3") for l in recorded), "the recorded run got the scripted key")

mode = stat.S_IMODE(os.stat(recording).st_mode)
check(mode == 0o600, f"the recording's mode is 0600, got {oct(mode)}")
text = open(recording, encoding="utf-8").read()
records = [json.loads(l) for l in text.splitlines()]
check(records[0].get("format") == "hearth-session" and records[0].get("version") == 1, "a versioned header")
check(sorted(records[0].get("masked", [])) == ["login_token", "xxtea_key"], f"masked names: {records[0]}")
payloads = [base64.b64decode(r["data"]) for r in records[1:] if "data" in r]
for secret in (TOKEN, XXTEA):
    check(secret not in text and not any(secret.encode() in p for p in payloads),
          f"the recording holds no value of a secret setting ({secret})")
check(any(b"[secret login_token]" in p for p in payloads), "the token's place in the payload is marked")
sends = [r for r in records if r.get("ch") == "ws.send"]
check(len(sends) >= 4, f"the recording holds the scripts' sends: {len(sends)}")

# The peer is gone: the replay reaches no server.
status, replayed = run("replay", "--replay", recording)
check(status == 0, f"the replay ends with 0, got {status}")
check(comparable(replayed) == comparable(recorded), "the replay's log is the recorded run's, line for line")
if comparable(replayed) != comparable(recorded):
    import difflib
    print("\n".join(difflib.unified_diff(comparable(recorded), comparable(replayed), lineterm="", n=1)))

# Changed scripts: the encrypted payload (the third send on the connection) or the POST body differs.
posts = [r for r in records if r.get("ch") == "http.request" and r.get("method") == "POST"]
check(len(posts) == 1 and any(r.get("ch") == "http.answer" for r in records), "the HTTP exchange is recorded")
calls = [r for r in records if r.get("ch") == "call.out" and r.get("method") == "setClipboardContent"]
check(len(calls) == 1 and any(r.get("ch") == "host.message" for r in records), "the host exchange is recorded")
ends = [r for r in records if r.get("ch") == "download.end"]
check(len(ends) == 1 and len(base64.b64decode(ends[0]["data"])) == 300000, "the download's outcome and file are recorded")
for variable, channel, recorded_send, recorded_field in (
        ("SESSION_VARIANT", "ws.send", sends[2], "data"),
        ("SESSION_HTTP_VARIANT", "http.request", posts[0] if posts else {}, "body"),
        ("SESSION_HOST_VARIANT", "call.out", calls[0] if calls else {}, "args")):
    status, diverged = run("diverged-" + channel, "--replay", recording, env_extra={variable: "!"})
    check(status == 3, f"{variable}: a diverging replay ends with 3, got {status}")
    frame = recorded_send.get("f")
    message = next((l for l in diverged if l.startswith("replay diverged")), "")
    check(message.startswith(f"replay diverged at frame {frame} on {channel}: recorded "),
          f"{variable}: names frame and channel: {message!r}")
    shown = json.dumps(recorded_send.get(recorded_field), separators=(",", ":")).strip('"')
    check(shown[:40] in message and "the scripts sent {" in message,
          f"{variable}: shows both values: {message!r}")
    check(not any(l.endswith("[Log]session done") for l in diverged), f"{variable}: the diverging run stopped")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
