#!/usr/bin/python3
"""A host application on the other end of `hearth run --host-socket PATH` (the protocol: README, "The host
application"). Standard library only.

It makes a fresh folder, listens there on the Unix socket "host.sock" and prints "PORT <socket path>" on stdout
(the line the script-test runner waits for; the path takes the place of a port), then serves one game
connection and stops when the game goes, or after --lifetime seconds. What it receives is written to stderr.

Answers to call-outs:
  charge(json)             result null, then the messages PayResult {"code":0,"productId":P} and NotifyServer
                           with "productId" BEFORE "token" (P as the request wrote it: a number stays a number)
  consume(token) query()   result null; query announces each unconsumed purchase again with NotifyServer
  login(type)              result null, then LoginResult {"code":0,"loginType":type,"id":"peer-1",...}
  setClipboardContent(t)   true; getClipboardContent() gives the last text set (null before any)
  GetMetaData(name)        "peer:" + name, null for "UNSET"; and three misbehaviours:
                           "garbage": first sends, in this order, a line that is no JSON, a JSON array, a
                           message with a number as "object", a message for a method nobody has, an answer to a
                           call nobody made, then the message Call "AfterGarbage" and the result "done";
                           "number": answers the number 42 (not a text);
                           "silent": never answers;  "cut": sends half a line and closes the socket
  getPhoneInfo()           {"model":"peer"}
  chooseHead(lang, folder) writes a tiny file "peer_head.png" into the folder, then UploadHeadImage
  gamePause()              result null, then the message Call "GamePaused"
  anything else            {"type":"error","message":"no method NAME"}
"""
import argparse
import json
import os
import select
import socket
import sys
import tempfile
import time


def log(*parts):
    print("host_peer:", *parts, file=sys.stderr, flush=True)


class Peer:
    def __init__(self, conn):
        self.conn = conn
        self.clipboard = None
        self.unconsumed = []  # (token, productId)
        self.purchases = 0

    def send(self, obj):
        self.conn.sendall((json.dumps(obj) + "\n").encode("utf-8"))

    def raw(self, text):
        self.conn.sendall(text.encode("utf-8"))

    def message(self, method, arg, obj="AndroidCall"):
        self.send({"type": "message", "object": obj, "method": method, "arg": arg})

    def result(self, call_id, value=None):
        self.send({"type": "result", "id": call_id, "value": value})

    def notify(self, token, product):
        # The product id first, then the token: the game must not depend on the members' order.
        self.message("NotifyServer", json.dumps({"productId": product, "token": token}))

    def handle(self, call):
        cid, method, args = call["id"], call["method"], call.get("args", [])
        if method == "charge":
            request = json.loads(args[0])
            self.purchases += 1
            token = "peer-token-%d" % self.purchases
            product = request.get("productId", "")
            self.result(cid)
            self.message("PayResult", json.dumps({"code": 0, "productId": product}))
            self.notify(token, product)
            self.unconsumed.append((token, product))
        elif method == "consume":
            self.unconsumed = [p for p in self.unconsumed if p[0] != args[0]]
            self.result(cid)
        elif method == "query":
            self.result(cid)
            for token, product in self.unconsumed:
                self.notify(token, product)
        elif method == "login":
            self.result(cid)
            self.message("LoginResult", json.dumps({"code": 0, "loginType": args[0], "id": "peer-1",
                                                    "nickname": "Peer", "avatar": ""}))
        elif method == "setClipboardContent":
            self.clipboard = args[0]
            self.result(cid, True)
        elif method == "getClipboardContent":
            self.result(cid, self.clipboard)
        elif method == "GetMetaData" and args[0] == "garbage":
            self.raw("this is {not json\n")
            self.raw("[1, 2, 3]\n")
            self.send({"type": "message", "object": 5, "method": "PayResult", "arg": "x"})
            self.message("NoSuchCallback", "x")
            self.send({"type": "result", "id": 999999, "value": None})
            self.message("Call", "AfterGarbage")
            self.result(cid, "done")
        elif method == "GetMetaData" and args[0] == "number":
            self.result(cid, 42)
        elif method == "GetMetaData" and args[0] == "silent":
            pass
        elif method == "GetMetaData" and args[0] == "cut":
            self.raw('{"type": "message", "object": "AndroidCall", "meth')
            return False
        elif method == "GetMetaData":
            self.result(cid, None if args[0] == "UNSET" else "peer:" + args[0])
        elif method == "getPhoneInfo":
            self.result(cid, json.dumps({"model": "peer"}))
        elif method == "chooseHead":
            folder = args[1]
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "peer_head.png"), "wb") as f:
                f.write(b"\x89PNG-not-really")
            # The message goes before the answer, so the game has it queued when the call returns and the
            # upload comes in a known place of the log (a message after the answer arrives whenever it does).
            self.message("UploadHeadImage", "peer_head.png")
            self.result(cid)
        elif method == "gamePause":
            self.result(cid)
            self.message("Call", "GamePaused")
        else:
            self.send({"type": "error", "id": cid, "message": "no method " + method})
        return True


def serve(prefix, lifetime, make_peer):
    """Listens on "host.sock" in a fresh folder, prints "PORT <socket path>", and hands each call line of the one
    game that connects to make_peer(conn).handle; a handle that answers False ends the connection. Stops when
    the game goes or after lifetime seconds."""
    folder = tempfile.mkdtemp(prefix=prefix)
    path = os.path.join(folder, "host.sock")
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(1)
    print("PORT %s" % path, flush=True)
    deadline = time.monotonic() + lifetime
    try:
        ready, _, _ = select.select([server], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            log("no game connected")
            return
        conn, _ = server.accept()
        peer = make_peer(conn)
        buffer = b""
        while time.monotonic() < deadline:
            ready, _, _ = select.select([conn], [], [], 0.5)
            if not ready:
                continue
            data = conn.recv(65536)
            if not data:
                log("the game closed the connection")
                break
            buffer += data
            keep_going = True
            while b"\n" in buffer and keep_going:
                line, buffer = buffer.split(b"\n", 1)
                obj = json.loads(line.decode("utf-8"))
                log("got", json.dumps(obj))
                if obj.get("type") == "call":
                    keep_going = peer.handle(obj) is not False
            if not keep_going:
                break
        conn.close()
    finally:
        server.close()
        try:
            os.unlink(path)
            os.rmdir(folder)
        except OSError:
            pass


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--lifetime", type=float, default=100.0, help="seconds before the peer stops by itself")
    args = ap.parse_args()
    serve("hearth-host-peer-", args.lifetime, Peer)


if __name__ == "__main__":
    main()
