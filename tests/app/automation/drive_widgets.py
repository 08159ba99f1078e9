#!/usr/bin/python3
"""Drives the widget game tests/games/automation_widgets through `hearth run --automation` with the client
tests/peers/automation_client.py: the token is required, objects are found by path and name (inactive ones
too) with their rectangles and texts, a tap on the button counts a click and a tap beside it or a drag over it does not, a drag moves a slider, typed
text reaches the focused field, a global function answers, the captured PNG shows the red button where the
rectangle says, a paused run holds its frame until it is stepped, and a wait times out in game time.

Usage: drive_widgets.py HEARTH SOURCE_DIR   (exit status 0 when every check held)
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import time
import zlib

HEARTH, SOURCE = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.join(SOURCE, "tests", "peers"))
from automation_client import AutomationClient, AutomationError  # noqa: E402

failures = []


def check(cond, what):
    print(("ok " if cond else "FAIL ") + what, flush=True)
    if not cond:
        failures.append(what)


def refused(f, want):
    try:
        f()
    except AutomationError as e:
        return want in str(e)
    return False


def png_pixels(data):
    """Width, height and a pixel(x, y) -> (r, g, b) of an 8-bit RGB or RGBA PNG, from the top left."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack("!I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack("!IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), "PNG of depth %d colour type %d" % (depth, colour)
            bpp = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])


def main():
    work = tempfile.mkdtemp(prefix="hearth-automation-")
    game = subprocess.Popen([HEARTH, "run", os.path.join(SOURCE, "tests", "games", "automation_widgets"),
                             "--headless", "--dt", "0.02", "--size", "800x600", "--automation", "0",
                             "--data-dir", os.path.join(work, "data"), "--log", os.path.join(work, "log.txt")],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        line = game.stdout.readline()
        m = re.match(r"automation: listening on 127\.0\.0\.1:(\d+), token ([0-9a-f]{32})$", line.strip())
        check(m is not None, "the port and a random token are printed: " + line.strip())
        port, token = int(m.group(1)), m.group(2)

        with AutomationClient(port, "0" * 32) as wrong:
            answer = wrong.send("info")
            check(not answer["ok"] and answer["error"] == "a wrong or missing token", "a wrong token is refused")
        with AutomationClient(port, token) as g:
            g.wait(path="Canvas/Status", until="exists", timeout=5)
            ok = g.get(path="/Canvas/OK")["object"]
            check(ok["rect"] == {"x": 100, "y": 420, "width": 200, "height": 80}, "the button's rectangle: %r" % ok["rect"])
            check(ok["interactable"] and any(c["type"] == "Button" for c in ok["components"]), "the button is interactable")
            check(g.get(name="Status")["object"]["text"] == "clicks: 0", "the status text reads")
            secret = g.find(name="Secret")
            check(len(secret) == 1 and secret[0]["active"] is False, "an inactive object is found")
            check(refused(lambda: g.tap(name="Secret"), "is inactive"), "an inactive object cannot be tapped")
            check(refused(lambda: g.get(path="Canvas/Nothing"), "no object with the path Canvas/Nothing"),
                  "a missing object is named")

            g.tap(path="Canvas/OK")
            check(g.get(path="Canvas/Status")["object"]["text"] == "clicks: 1", "a tap on the button clicks it")
            g.tap(x=700, y=50)
            g.wait(path="Canvas/Status", until="text", text="clicks: 1", timeout=1)
            check(g.get(path="Canvas/Status")["object"]["text"] == "clicks: 1", "a tap beside it does not")
            g.drag({"x": 150, "y": 450}, {"x": 250, "y": 470}, frames=4)
            check(g.get(path="Canvas/Status")["object"]["text"] == "clicks: 1", "a drag over the button is no click")
            g.drag({"x": 150, "y": 290}, {"path": "Canvas/Volume"}, frames=5)
            volume = [c for c in g.get(path="Canvas/Volume")["object"]["components"] if c["type"] == "Slider"]
            check(len(volume) == 1 and abs(volume[0]["value"] - 50) < 1, "a drag moves the slider: %r" % volume)

            g.tap(path="Canvas/Name")
            g.type_text("hi")
            check(g.get(path="Canvas/Name")["object"]["text"] == "hi", "typed text reaches the field")

            check(g.call("Greet", "bot", 21) == ["hello bot", 42], "a global function answers")
            check(g.call("NoSuchFunction") is None, "a missing function gives no results")

            width, height, pixel = png_pixels(g.capture())
            check((width, height) == (800, 600), "the capture is the screen's size")
            r, gr, b = pixel(200, 460)
            check(r > 200 and gr < 60 and b < 60, "the button is red in the capture: %r" % ((r, gr, b),))
            check(pixel(700, 50)[0] < 100, "beside it is not: %r" % (pixel(700, 50),))

            frame = g.pause()["frame"]
            time.sleep(0.1)
            check(g.info()["frame"] == frame and g.info()["paused"], "a paused run runs no frames")
            check(g.step(3)["frame"] == frame + 3, "step runs exactly that many frames")
            check(g.info()["frame"] == frame + 3, "and holds again")
            g.resume()
            check(refused(lambda: g.wait(path="Canvas/Status", until="text", text="never", timeout=0.5),
                          "timed out after 0.5"), "a wait times out in game time")
            check(refused(lambda: g.step(1), "needs a paused run"), "step needs a paused run")
            g.quit(0)
        check(game.wait(timeout=30) == 0, "quit ends the run with its status")
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("ALL PASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main())
