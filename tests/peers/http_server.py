#!/usr/bin/python3
"""A local HTTP peer for the HTTP transport, download and upload tests.

Standard library only; listens on 127.0.0.1 on a free port and prints "PORT <n>" (and, with --tarpit,
"TARPIT <n>": a port whose accept queue is full, so connecting to it never completes) on stdout. With --tls-cert and
--tls-key it also answers HTTPS on another port ("TLS <n>"), the same endpoints. It stops by
itself after --lifetime seconds, and with --exit-on-stdin-eof as soon as whoever started it goes away.

Endpoints (query parameters in brackets):
  /status/<code>[reason, body]  that status with that reason phrase (304 and 204 carry no body)
  /echo                         any method: the request as JSON (method, path, headers, body in hex)
  /raw[hex]                     exactly these bytes
  /small                        a two-byte answer, for request-rate benchmarks
  /slow[delay]                  answers after `delay` seconds
  /bytes[size, seed]            `size` bytes of the pattern below, with a Content-Length
  /cut[size, send, hold]        announces `size` bytes, sends `send`, waits `hold` seconds, closes
  /close                        closes the connection without an answer
  /nolength[size, seed]         the pattern without a Content-Length, ended by closing (HTTP/1.0 style)
  /chunked[size, seed]          the pattern in chunked transfer encoding
  /endless[seed, chunked]       the pattern without end (no length, or chunked=1), until the client goes or
                                MAX_WAIT seconds pass
  /trickle[size, chunk, every]  announces `size` bytes of the pattern and sends `chunk` of them every `every`
                                seconds; closes after MAX_WAIT seconds
  /nothttp                      a bare line of text without a status line (an HTTP/0.9-style answer)
  /redirect/loop                redirects to itself forever
  /redirect/hops[n]             n redirects, then an answer
  /redirect/to[url]             one redirect to any address (file://, ftp://, ...)
  /image.png[w, h] /image.jpg[w, h]     real pictures
  /image-huge.png /image-huge.jpg       pictures whose header declares 9000x9000 pixels
  /image-broken.png                     a PNG signature followed by junk
  /upload[answer]               POST multipart/form-data with one file field "image"; answers
                                {"code":1,...} (answer=number, the default), {"code":"1",...} (answer=text),
                                {"code":0,...} (answer=error) or text that is not JSON (answer=notjson);
                                a form that does not pass the checks gets 400 and {"code":-1,"msg":why}

The byte pattern: byte i of seed s is BASE_s[i % 65521] with BASE_s[j] = (7j + 13s + j // 251) & 0xff.
"""
import argparse
import hashlib
import http.server
import json
import os
import socket
import struct
import sys
import threading
import time
import urllib.parse
import zlib

PERIOD = 65521
MAX_WAIT = 30.0  # no handler waits longer than this, whatever it is asked


def pattern_base(seed):
    return bytes(((7 * j + 13 * seed + j // 251) & 0xFF) for j in range(PERIOD))


_bases = {}
_bases_lock = threading.Lock()


def pattern_block(seed):
    """The period of the pattern repeated to a little over 1 MiB, so slices of it can be sent whole."""
    with _bases_lock:
        block = _bases.get(seed)
        if block is None:
            block = pattern_base(seed) * 17
            _bases[seed] = block
        return block


def pattern_slices(seed, start, length, chunk=1 << 20):
    block = memoryview(pattern_block(seed))
    pos, end = start, start + length
    while pos < end:
        off = pos % PERIOD
        n = min(end - pos, chunk, len(block) - off)
        yield block[off:off + n]
        pos += n


def png(width, height, declared=None):
    """An RGBA picture with a diagonal gradient; `declared` overrides the size written in the header."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    w, h = declared or (width, height)
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows += bytes(((x * 255) // max(1, width - 1), (y * 255) // max(1, height - 1), 128, 255))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(rows))) + chunk(b"IEND", b""))


def jpeg(width, height, gray=96, declared=None):
    """A baseline grayscale JPEG of one flat grey: every 8x8 block is its DC term alone, so the entropy-coded
    data is one DC difference and an end-of-block code per block. The DC table has two symbols (category 0 and
    the category of the first block's difference, codes 00 and 01), the AC table only end-of-block (code 0)."""
    w, h = declared or (width, height)
    dc = (gray - 128) * 8  # a flat block's DC coefficient is 8 times its level-shifted value (quantiser 1)
    category = abs(dc).bit_length()
    out = bytearray(b"\xff\xd8")
    out += b"\xff\xdb" + struct.pack(">HB", 67, 0) + bytes([1] * 64)
    out += b"\xff\xc0" + struct.pack(">HBHHB", 11, 8, h, w, 1) + bytes([1, 0x11, 0])
    out += b"\xff\xc4" + struct.pack(">HB", 2 + 1 + 16 + 2, 0x00) + bytes([0, 2] + [0] * 14) + bytes([0, category])
    out += b"\xff\xc4" + struct.pack(">HB", 2 + 1 + 16 + 1, 0x10) + bytes([1] + [0] * 15) + bytes([0])
    out += b"\xff\xda" + struct.pack(">HB", 8, 1) + bytes([1, 0x00, 0, 63, 0])
    bits = []
    blocks = ((width + 7) // 8) * ((height + 7) // 8)
    for i in range(blocks):
        if i == 0 and category:
            value = dc if dc > 0 else dc + (1 << category) - 1
            bits += [0, 1] + [(value >> (category - 1 - k)) & 1 for k in range(category)]
        else:
            bits += [0, 0]
        bits.append(0)  # end of block
    while len(bits) % 8:
        bits.append(1)
    for k in range(0, len(bits), 8):
        byte = int("".join(map(str, bits[k:k + 8])), 2)
        out.append(byte)
        if byte == 0xFF:
            out.append(0)
    out += b"\xff\xd9"
    return bytes(out)


def parse_multipart(content_type, body):
    """Returns the parts of a multipart/form-data body as dicts (name, filename, content_type, data), or raises
    ValueError saying what is wrong."""
    kind, _, params = content_type.partition(";")
    if kind.strip().lower() != "multipart/form-data":
        raise ValueError("content type is not multipart/form-data: " + content_type)
    boundary = None
    for p in params.split(";"):
        k, _, v = p.strip().partition("=")
        if k.lower() == "boundary":
            boundary = v.strip('"')
    if not boundary:
        raise ValueError("no boundary")
    delim = b"--" + boundary.encode()
    pieces = body.split(delim)
    if len(pieces) < 3 or not pieces[-1].startswith(b"--"):
        raise ValueError("the form is not closed by its boundary")
    parts = []
    for piece in pieces[1:-1]:
        if not piece.startswith(b"\r\n") or not piece.endswith(b"\r\n"):
            raise ValueError("a part is not framed by CRLF")
        head, sep, data = piece[2:-2].partition(b"\r\n\r\n")
        if not sep:
            raise ValueError("a part has no header end")
        part = {"name": None, "filename": None, "content_type": None, "data": data}
        for line in head.decode("utf-8", "replace").split("\r\n"):
            k, _, v = line.partition(":")
            k = k.strip().lower()
            if k == "content-disposition":
                for item in v.split(";")[1:]:
                    ik, _, iv = item.strip().partition("=")
                    part[ik.lower()] = iv.strip('"')
            elif k == "content-type":
                part["content_type"] = v.strip()
        parts.append(part)
    return parts


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "HearthTestPeer/1"
    # Headers and body go out in separate writes: without this, Nagle's algorithm holds the body back until
    # the client's delayed acknowledgement of the headers, some 40 ms per answer.
    disable_nagle_algorithm = True
    verbose = False

    def log_message(self, fmt, *args):
        if self.verbose:
            sys.stderr.write("peer: " + (fmt % args) + "\n")

    # ---- helpers ----
    def query(self):
        return {k: v[-1] for k, v in urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query,
                                                           keep_blank_values=True).items()}

    def intarg(self, q, name, default):
        try:
            return int(q.get(name, default))
        except ValueError:
            return default

    def answer(self, code, body=b"", content_type="text/plain; charset=utf-8", reason=None, headers=()):
        self.send_response(code, reason)
        if code not in (204, 304):
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
        for k, v in headers:
            self.send_header(k, v)
        self.end_headers()
        if code not in (204, 304) and self.command != "HEAD":
            self.wfile.write(body)

    def json_answer(self, code, obj):
        self.answer(code, json.dumps(obj).encode(), "application/json")

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            data = bytearray()
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    self.rfile.readline()
                    return bytes(data)
                data += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length", "0") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def drop(self):
        self.close_connection = True
        try:
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    # ---- routing ----
    def do_GET(self):
        self.route(b"")

    def do_HEAD(self):
        self.route(b"")

    def do_POST(self):
        self.route(self.read_body())

    def do_PUT(self):
        self.route(self.read_body())

    def route(self, body):
        path = urllib.parse.urlsplit(self.path).path
        q = self.query()
        try:
            if path.startswith("/status/"):
                code = int(path[len("/status/"):])
                self.answer(code, q.get("body", "").encode("utf-8"), reason=q.get("reason"))
            elif path == "/echo":
                self.json_answer(200, {
                    "method": self.command,
                    "path": self.path,
                    "headers": {k.lower(): v for k, v in self.headers.items()},
                    "header_names": [k.lower() for k in self.headers.keys()],
                    "body_hex": body.hex(),
                    "body_length": len(body),
                })
            elif path == "/raw":
                self.answer(200, bytes.fromhex(q.get("hex", "")), "application/octet-stream")
            elif path == "/small":
                self.answer(200, b"ok")
            elif path == "/slow":
                time.sleep(min(float(q.get("delay", "1")), MAX_WAIT))
                self.answer(200, b"slow answer")
            elif path == "/bytes":
                self.send_pattern(q, length=True)
            elif path == "/nolength":
                self.send_pattern(q, length=False)
            elif path == "/chunked":
                self.send_chunked(q)
            elif path == "/cut":
                self.send_cut(q)
            elif path == "/endless":
                self.send_endless(q)
            elif path == "/trickle":
                self.send_trickle(q)
            elif path == "/nothttp":
                self.wfile.write(b"hello, this is not HTTP\r\n")
                self.drop()
            elif path == "/close":
                self.drop()
            elif path == "/redirect/loop":
                self.answer(302, b"again", headers=[("Location", "/redirect/loop")])
            elif path == "/redirect/hops":
                n = self.intarg(q, "n", 1)
                if n > 0:
                    self.answer(302, b"", headers=[("Location", "/redirect/hops?n=%d" % (n - 1))])
                else:
                    self.answer(200, b"arrived")
            elif path == "/redirect/to":
                self.answer(302, b"", headers=[("Location", q.get("url", "/small"))])
            elif path == "/image.png":
                self.answer(200, png(self.intarg(q, "w", 4), self.intarg(q, "h", 3)), "image/png")
            elif path == "/image.jpg":
                self.answer(200, jpeg(self.intarg(q, "w", 16), self.intarg(q, "h", 8)), "image/jpeg")
            elif path == "/image-huge.png":
                self.answer(200, png(2, 2, declared=(9000, 9000)), "image/png")
            elif path == "/image-huge.jpg":
                self.answer(200, jpeg(8, 8, declared=(9000, 9000)), "image/jpeg")
            elif path == "/image-broken.png":
                self.answer(200, b"\x89PNG\r\n\x1a\n" + b"this is no picture" * 8, "image/png")
            elif path == "/upload":
                self.upload(q, body)
            else:
                self.answer(404, b"no such endpoint: " + path.encode(), reason="Not Found")
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True

    def send_pattern(self, q, length):
        size = max(0, self.intarg(q, "size", 1024))
        seed = self.intarg(q, "seed", 0)
        if length:
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(size))
            self.end_headers()
        else:
            # An answer without a length is ended by closing the connection.
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
        if self.command == "HEAD":
            return
        for piece in pattern_slices(seed, 0, size):
            self.wfile.write(piece)

    def send_chunked(self, q):
        size = max(0, self.intarg(q, "size", 1024))
        seed = self.intarg(q, "seed", 0)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        for piece in pattern_slices(seed, 0, size, chunk=64 * 1024):
            self.wfile.write(b"%x\r\n" % len(piece) + bytes(piece) + b"\r\n")
        self.wfile.write(b"0\r\n\r\n")

    def send_endless(self, q):
        seed = self.intarg(q, "seed", 0)
        chunked = q.get("chunked") == "1"
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        block = bytes(pattern_block(seed)[:PERIOD * 4])
        piece = (b"%x\r\n" % len(block) + block + b"\r\n") if chunked else block
        end = time.monotonic() + MAX_WAIT
        while time.monotonic() < end:
            self.wfile.write(piece)
        self.drop()

    def send_trickle(self, q):
        size = max(0, self.intarg(q, "size", 1024))
        chunk = max(1, self.intarg(q, "chunk", 1))
        every = max(0.01, float(q.get("every", "1")))
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        self.wfile.flush()
        sent = 0
        end = time.monotonic() + MAX_WAIT
        while sent < size and time.monotonic() < end:
            n = min(chunk, size - sent)
            for piece in pattern_slices(0, sent, n):
                self.wfile.write(piece)
            self.wfile.flush()
            sent += n
            if sent < size:
                time.sleep(every)
        if sent < size:
            self.drop()

    def send_cut(self, q):
        size = max(0, self.intarg(q, "size", 1024))
        send = max(0, min(size, self.intarg(q, "send", size // 2)))
        seed = self.intarg(q, "seed", 0)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        for piece in pattern_slices(seed, 0, send):
            self.wfile.write(piece)
        self.wfile.flush()
        hold = min(float(q.get("hold", "0")), MAX_WAIT)
        if hold > 0:
            time.sleep(hold)
        self.drop()

    def upload(self, q, body):
        if self.command != "POST":
            self.json_answer(405, {"code": -1, "msg": "upload needs POST"})
            return
        try:
            parts = parse_multipart(self.headers.get("Content-Type", ""), body)
            images = [p for p in parts if p["name"] == "image"]
            if len(parts) != 1 or len(images) != 1:
                raise ValueError("the form must hold exactly one field, named image; it holds %r"
                                 % [p["name"] for p in parts])
            image = images[0]
            if not image["filename"]:
                raise ValueError("the image field has no file name")
            if not image["data"]:
                raise ValueError("the image field is empty")
        except ValueError as e:
            self.json_answer(400, {"code": -1, "msg": str(e)})
            return
        data = {
            "image_name": "stored_" + image["filename"],
            "filename": image["filename"],
            "content_type": image["content_type"],
            "size": len(image["data"]),
            "md5": hashlib.md5(image["data"]).hexdigest(),
            "is_jpeg": image["data"][:2] == b"\xff\xd8",
        }
        mode = q.get("answer", "number")
        if mode == "number":
            self.json_answer(200, {"code": 1, "data": data})
        elif mode == "text":
            self.json_answer(200, {"code": "1", "data": data})
        elif mode == "error":
            self.json_answer(200, {"code": 0, "msg": "the server refused the picture"})
        else:
            self.answer(200, b"<html>this is not JSON</html>", "text/html")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128


def tarpit():
    """A listening socket whose accept queue is already full: a new connection's SYN is dropped, so the
    connection never completes and the client's connect time-out is what ends it."""
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(0)
    port = listener.getsockname()[1]
    fillers = []
    for _ in range(4):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setblocking(False)
        try:
            s.connect(("127.0.0.1", port))
        except BlockingIOError:
            pass
        fillers.append(s)
    time.sleep(0.2)
    return listener, fillers, port


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--lifetime", type=float, default=120.0, help="seconds before the peer stops by itself")
    ap.add_argument("--exit-on-stdin-eof", action="store_true", help="stop when standard input closes")
    ap.add_argument("--tarpit", action="store_true", help="also open a port that never completes a connection")
    ap.add_argument("--tls-cert", help="PEM certificate: also serve HTTPS with it")
    ap.add_argument("--tls-key", help="PEM private key of --tls-cert")
    ap.add_argument("--verbose", action="store_true")
    args = ap.parse_args()

    Handler.verbose = args.verbose
    server = Server(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    keep = None
    if args.tarpit:
        keep = tarpit()
        print("TARPIT %d" % keep[2], flush=True)

    if args.tls_cert:
        import ssl
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls_cert, args.tls_key)
        secure = Server(("127.0.0.1", 0), Handler)
        secure.socket = context.wrap_socket(secure.socket, server_side=True)
        print("TLS %d" % secure.server_address[1], flush=True)
        threading.Thread(target=secure.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True).start()

    def stop_later():
        time.sleep(args.lifetime)
        os._exit(0)

    threading.Thread(target=stop_later, daemon=True).start()
    if args.exit_on_stdin_eof:
        def watch_stdin():
            while sys.stdin.buffer.read(4096):
                pass
            os._exit(0)
        threading.Thread(target=watch_stdin, daemon=True).start()
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    del keep


if __name__ == "__main__":
    main()
