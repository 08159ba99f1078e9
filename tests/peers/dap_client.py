"""A Debug Adapter Protocol client for tests (standard library only): it plays the editor's part against
`hearth run GAME --debug PORT` on 127.0.0.1.

    client = DapClient(port)                      # connects (bounded retries)
    body = client.request("initialize", {...})    # waits for the response; raises DapError when it failed
    event = client.wait_event("stopped")          # the next event of that name not yet taken (bounded wait)
    client.close()

Every wait is bounded by `timeout` seconds; a missing answer raises DapTimeout naming what was awaited.
"""
import json
import queue
import socket
import threading
import time


class DapError(Exception):
    pass


class DapTimeout(Exception):
    pass


class DapClient:
    def __init__(self, port, host="127.0.0.1", timeout=20.0, connect_seconds=20.0):
        if host not in ("127.0.0.1", "localhost"):
            raise ValueError("the test client talks to loopback only")
        self.timeout = timeout
        deadline = time.monotonic() + connect_seconds
        while True:
            try:
                self.sock = socket.create_connection((host, port), timeout=2.0)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)
        self.sock.settimeout(None)
        self.seq = 1
        self.messages = queue.Queue()
        self.events = []          # events received and not yet taken, in order
        self.all_events = []      # every event received
        self.responses = {}
        self.closed = False
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    # ---- the wire

    def _read(self):
        buffer = b""
        try:
            while True:
                chunk = self.sock.recv(65536)
                if not chunk:
                    break
                buffer += chunk
                while True:
                    end = buffer.find(b"\r\n\r\n")
                    if end < 0:
                        break
                    length = None
                    for line in buffer[:end].split(b"\r\n"):
                        name, _, value = line.partition(b":")
                        if name.strip().lower() == b"content-length":
                            length = int(value.strip())
                    if length is None:
                        raise DapError("a message without Content-Length")
                    if len(buffer) < end + 4 + length:
                        break
                    body = buffer[end + 4:end + 4 + length]
                    buffer = buffer[end + 4 + length:]
                    self.messages.put(json.loads(body.decode("utf-8")))
        except OSError:
            pass
        self.messages.put(None)

    def _send(self, message):
        body = json.dumps(message).encode("utf-8")
        self.sock.sendall(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def _pump(self, deadline):
        """Takes one message off the wire, waiting until the deadline; False when none came."""
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            return False
        try:
            message = self.messages.get(timeout=remaining)
        except queue.Empty:
            return False
        if message is None:
            self.closed = True
            return False
        if message.get("type") == "event":
            self.events.append(message)
            self.all_events.append(message)
        elif message.get("type") == "response":
            self.responses[message.get("request_seq")] = message
        return True

    # ---- requests and events

    def send_request(self, command, arguments=None):
        seq = self.seq
        self.seq += 1
        self._send({"seq": seq, "type": "request", "command": command, "arguments": arguments or {}})
        return seq

    def response(self, seq, timeout=None):
        deadline = time.monotonic() + (timeout or self.timeout)
        while seq not in self.responses:
            if not self._pump(deadline) and (self.closed or time.monotonic() >= deadline):
                raise DapTimeout("no response to request %d" % seq)
        return self.responses.pop(seq)

    def request(self, command, arguments=None, timeout=None):
        """Sends a request and returns the body of its successful response."""
        answer = self.response(self.send_request(command, arguments), timeout)
        if not answer.get("success"):
            raise DapError("%s failed: %s" % (command, answer.get("message")))
        return answer.get("body", {})

    def failed_request(self, command, arguments=None):
        """Sends a request that should fail and returns its message."""
        answer = self.response(self.send_request(command, arguments))
        if answer.get("success"):
            raise DapError("%s succeeded where it should fail" % command)
        return answer.get("message", "")

    def wait_event(self, name, predicate=lambda e: True, timeout=None):
        """Takes the first not-yet-taken event `name` that satisfies the predicate, waiting for it."""
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            for i, event in enumerate(self.events):
                if event.get("event") == name and predicate(event):
                    del self.events[i]
                    return event
            if not self._pump(deadline) and (self.closed or time.monotonic() >= deadline):
                raise DapTimeout("no %s event" % name)

    def take_events(self, name):
        """Takes every not-yet-taken event `name` received so far."""
        taken = [e for e in self.events if e.get("event") == name]
        self.events = [e for e in self.events if e.get("event") != name]
        return taken

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass
