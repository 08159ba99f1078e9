#!/usr/bin/env python3
"""The tutorial's game server: POST /hello with name=NAME answers "hello, NAME"."""
import sys
from http.server import BaseHTTPRequestHandler, HTTPServer
from urllib.parse import parse_qs


class Hello(BaseHTTPRequestHandler):
    def do_POST(self):
        if self.path != "/hello":
            self.send_error(404)
            return
        length = int(self.headers.get("Content-Length", 0))
        name = parse_qs(self.rfile.read(length).decode()).get("name", ["stranger"])[0]
        body = f"hello, {name}".encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


port = int(sys.argv[1]) if len(sys.argv) > 1 else 8765
server = HTTPServer(("127.0.0.1", port), Hello)
print(f"listening on http://127.0.0.1:{server.server_port}", flush=True)
server.serve_forever()
