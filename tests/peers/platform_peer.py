#!/usr/bin/python3
"""A local HTTP peer for the platform bridges: a social graph and an analytics collector.

Standard library only; listens on 127.0.0.1 on a free port (or --port) and prints "PORT <n>" on stdout. It
stops by itself after --lifetime seconds, and with --exit-on-stdin-eof as soon as whoever started it goes.

Graph (the social login asks GET <graph address>me?fields=id,first_name,gender,picture with the header
"Authorization: Bearer <token>"); the first path segment picks the answer:
  /full/me        {"id":"1029","first_name":"Ada","gender":"female","picture":{"data":{"url":"http://127.0.0.1/ada.png"}}}
  /nopicture/me   {"id":"1029","first_name":"Ada"}
  /nullname/me    {"id":"1029","first_name":null,"picture":{"data":null}}
  /error/me       400 with {"error":{"message":"Invalid OAuth access token.","code":190}}
  /notjson/me     200 with text that is not JSON
  any other answer, and a request without a bearer token, gets 401.
Each graph request is remembered (path and token) for GET /graph-requests.

Collector (POST, body of JSON lines):
  /collect              accepts the lines (200)
  /collect/fail         500, nothing kept
  /collect/flaky[n]     500 for the first n posts (default 2), then accepts
  /collect/silent       never answers (holds the connection until the client goes or 30 s pass)
GET /collected answers {"posts": <accepted posts>, "lines": [every accepted line, in order], "refused": <n>}.
"""
import argparse
import http.server
import json
import os
import sys
import threading
import time
import urllib.parse

MAX_WAIT = 30.0

state_lock = threading.Lock()
accepted_lines = []
accepted_posts = 0
refused_posts = 0
flaky_seen = 0
graph_requests = []

GRAPH = {
    "full": (200, {"id": "1029", "first_name": "Ada", "gender": "female",
                   "picture": {"data": {"url": "http://127.0.0.1/ada.png"}}}),
    "nopicture": (200, {"id": "1029", "first_name": "Ada"}),
    "nullname": (200, {"id": "1029", "first_name": None, "picture": {"data": None}}),
    "error": (400, {"error": {"message": "Invalid OAuth access token.", "code": 190}}),
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        sys.stderr.write("platform_peer: " + (fmt % args) + "\n")

    def answer(self, code, body):
        data = body if isinstance(body, bytes) else json.dumps(body).encode()
        self.send_response(code)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        parts = [p for p in url.path.split("/") if p]
        if url.path == "/collected":
            with state_lock:
                self.answer(200, {"posts": accepted_posts, "lines": list(accepted_lines), "refused": refused_posts})
            return
        if url.path == "/graph-requests":
            with state_lock:
                self.answer(200, list(graph_requests))
            return
        if len(parts) == 2 and parts[1] == "me":
            auth = self.headers.get("Authorization", "")
            token = auth[len("Bearer "):] if auth.startswith("Bearer ") else ""
            with state_lock:
                graph_requests.append({"path": self.path, "token": token})
            if not token:
                self.answer(401, {"error": {"message": "An access token is required."}})
            elif parts[0] == "notjson":
                self.answer(200, b"<html>not json</html>")
            elif parts[0] in GRAPH:
                code, body = GRAPH[parts[0]]
                self.answer(code, body)
            else:
                self.answer(404, {"error": {"message": "unknown graph answer"}})
            return
        self.answer(404, {"error": {"message": "unknown path"}})

    def do_POST(self):
        global accepted_posts, refused_posts, flaky_seen
        url = urllib.parse.urlsplit(self.path)
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("utf-8", "replace")
        lines = [l for l in body.split("\n") if l]
        query = urllib.parse.parse_qs(url.query)
        if url.path == "/collect/silent":
            deadline = time.monotonic() + MAX_WAIT
            while time.monotonic() < deadline:
                time.sleep(0.1)
            return
        refuse = url.path == "/collect/fail"
        if url.path == "/collect/flaky":
            with state_lock:
                flaky_seen += 1
                refuse = flaky_seen <= int(query.get("n", ["2"])[0])
        elif url.path not in ("/collect", "/collect/fail"):
            self.answer(404, {"error": "unknown path"})
            return
        with state_lock:
            if refuse:
                refused_posts += 1
            else:
                accepted_posts += 1
                accepted_lines.extend(lines)
        if refuse:
            self.answer(500, {"error": "collector unavailable"})
        else:
            self.answer(200, {"accepted": len(lines)})


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--lifetime", type=float, default=120)
    parser.add_argument("--exit-on-stdin-eof", action="store_true")
    args = parser.parse_args()
    server = Server(("127.0.0.1", args.port), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    if args.exit_on_stdin_eof:
        def watch():
            try:
                while os.read(0, 1024):
                    pass
            except OSError:
                pass
            os._exit(0)
        threading.Thread(target=watch, daemon=True).start()
    time.sleep(args.lifetime)
    os._exit(0)


if __name__ == "__main__":
    main()
