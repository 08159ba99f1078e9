#!/usr/bin/python3
"""A client of the automation protocol of `hearth run --automation PORT` (standard library only).

The protocol: one WebSocket connection to 127.0.0.1:PORT, one JSON object a text message each way. Every
request carries "token" and an "op", and may carry an "id" that its answer repeats; an answer has "ok" and
either the op's fields or "error". See README.md ("The automation protocol").

As a library:
    with AutomationClient(port, token) as game:
        game.wait(path="Canvas/OK", until="active", timeout=5)
        game.tap(path="Canvas/OK")
        print(game.get(path="Canvas/Status")["object"]["text"])
        png = game.capture()
From a shell:
    automation_client.py PORT TOKEN OP ['{"path": "Canvas/OK"}']   prints the answer, exit 1 when not ok
"""
import base64
import json
import os
import socket
import struct
import sys


class AutomationError(Exception):
    """The game answered a request with "ok": false; the message is its "error"."""


class WebSocket:
    """The few parts of a WebSocket client the protocol needs: the opening handshake, masked text frames out,
    whole messages in (continuations joined, pings answered), and the close."""

    def __init__(self, host, port, timeout=30.0):
        self.sock = socket.create_connection((host, port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(("GET / HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                           "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (host, port, key)).encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError("the server closed during the WebSocket handshake")
            head += chunk
            if len(head) > 65536:
                raise ConnectionError("a handshake answer of more than 64 KiB")
        head, self.pending = head.split(b"\r\n\r\n", 1)
        status = head.split(b"\r\n", 1)[0]
        if b" 101 " not in status + b" ":
            raise ConnectionError("the server refused the WebSocket upgrade: %r" % status)

    def _read(self, n):
        while len(self.pending) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("the connection closed")
            self.pending += chunk
        data, self.pending = self.pending[:n], self.pending[n:]
        return data

    def _send_frame(self, opcode, payload):
        mask = os.urandom(4)
        n = len(payload)
        if n < 126:
            head = struct.pack("!BB", 0x80 | opcode, 0x80 | n)
        elif n < 65536:
            head = struct.pack("!BBH", 0x80 | opcode, 0x80 | 126, n)
        else:
            head = struct.pack("!BBQ", 0x80 | opcode, 0x80 | 127, n)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(head + mask + masked)

    def send_text(self, text):
        self._send_frame(0x1, text.encode("utf-8"))

    def receive(self):
        message = b""
        while True:
            b0, b1 = self._read(2)
            opcode, n = b0 & 0x0F, b1 & 0x7F
            if n == 126:
                n = struct.unpack("!H", self._read(2))[0]
            elif n == 127:
                n = struct.unpack("!Q", self._read(8))[0]
            mask = self._read(4) if b1 & 0x80 else None
            payload = self._read(n)
            if mask:
                payload = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
            if opcode == 0x9:
                self._send_frame(0xA, payload)
                continue
            if opcode == 0xA:
                continue
            if opcode == 0x8:
                raise ConnectionError("the server closed the connection")
            message += payload
            if b0 & 0x80:
                return message.decode("utf-8")

    def close(self):
        try:
            self._send_frame(0x8, struct.pack("!H", 1000))
        except OSError:
            pass
        self.sock.close()


class AutomationClient:
    def __init__(self, port, token, host="127.0.0.1", timeout=60.0):
        self.token = token
        self.ws = WebSocket(host, port, timeout)
        self.next_id = 0

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        self.ws.close()

    def send(self, op, **fields):
        """One request; the whole answer, ok or not."""
        self.next_id += 1
        request = dict(fields, op=op, id=self.next_id, token=self.token)
        self.ws.send_text(json.dumps(request))
        answer = json.loads(self.ws.receive())
        if answer.get("id") not in (self.next_id, None):
            raise ConnectionError("an answer to request %r came for %r" % (answer.get("id"), self.next_id))
        return answer

    def request(self, op, **fields):
        """One request; its answer, or AutomationError with the game's message."""
        answer = self.send(op, **fields)
        if not answer.get("ok"):
            raise AutomationError(answer.get("error", "no error given"))
        return answer

    def info(self):
        return self.request("info")

    def find(self, **which):                 # path= or name=
        return self.request("find", **which)["objects"]

    def get(self, **which):
        return self.request("get", **which)

    def tap(self, **where):                   # path=, name= or x=, y=
        return self.request("tap", **where)

    def drag(self, start, end, frames=10):    # each a dict: {"path": ...} or {"x": .., "y": ..}
        return self.request("drag", **{"from": start, "to": end, "frames": frames})

    def type_text(self, text):
        return self.request("type", text=text)

    def key(self, code):
        return self.request("key", code=code)

    def wait(self, until="exists", timeout=10.0, **which):
        return self.request("wait", until=until, timeout=timeout, **which)

    def call(self, function, *args):
        return self.request("call", function=function, args=list(args))["results"]

    def capture(self):
        """The screen as PNG bytes."""
        return base64.b64decode(self.request("capture")["png"])

    def pause(self):
        return self.request("pause")

    def resume(self):
        return self.request("resume")

    def step(self, frames=1):
        return self.request("step", frames=frames)

    def quit(self, code=0):
        return self.request("quit", code=code)


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    fields = json.loads(argv[4]) if len(argv) > 4 else {}
    with AutomationClient(int(argv[1]), argv[2]) as client:
        answer = client.send(argv[3], **fields)
    print(json.dumps(answer, indent=2))
    return 0 if answer.get("ok") else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
