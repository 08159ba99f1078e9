#!/usr/bin/env python3
"""The demo's HTTP server, on 127.0.0.1 only: serves the files of one folder (the content updates) and
/avatar.png, a picture it draws itself. Prints "PORT <n>" on its first line; stops after --lifetime seconds."""
import argparse
import os
import struct
import threading
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def avatar_png(size=96):
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            dx, dy = x - size / 2, y - size / 2
            inside = dx * dx + dy * dy < (size / 2 - 2) ** 2
            face = dx * dx + (dy + 8) ** 2 < 20 ** 2 or (dy > 14 and abs(dx) < 30)
            row += bytes((250, 220, 170) if inside and face else (60, 120, 220) if inside else (20, 24, 36))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b"")


class Handler(BaseHTTPRequestHandler):
    root = "."
    avatar = avatar_png()

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if path == "/avatar.png":
            body, kind = self.avatar, "image/png"
        else:
            name = os.path.basename(path)
            file = os.path.join(self.root, name)
            if not name or not os.path.isfile(file):
                self.send_error(404)
                return
            with open(file, "rb") as f:
                body, kind = f.read(), "application/octet-stream"
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("root", help="the folder whose files are served")
    ap.add_argument("--lifetime", type=float, default=300.0)
    args = ap.parse_args()
    Handler.root = args.root
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(f"PORT {server.server_port}", flush=True)
    threading.Timer(args.lifetime, server.shutdown).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
