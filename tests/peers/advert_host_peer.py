#!/usr/bin/python3
"""An external host that owns an advert SDK, on the other end of `hearth run --host-socket PATH` (the protocol:
README, "The host application"; the advert call-outs and messages: src/platform/HostAdvertSdk.h). Standard
library only.

It listens on the Unix socket "host.sock" in a fresh folder, prints "PORT <socket path>", serves one game and
stops when the game goes or after --lifetime seconds. What it receives is written to stderr.

  adSetChannel, adSetDebugLog   result null
  adInit(id, key)               result null when the id has 14 characters and the key 32, else an error; then
                                one malformed message (ToponSdk.onReward with an argument that is not JSON)
  adAddAutoLoadPlacements(json) result null, then onAdLoad for each id, or onAdLoadFail (4001, no fill) for
                                the ids of --unfilled
  adIsReady(id)                 whether the id's advert is loaded and not shown yet
  adShow(id)                    result null, then the showing as the next word of --outcomes says (reward: start,
                                end, reward, close; close: start, close; fail: onAdVideoFail 5001), then onAdLoad
  anything else                 an error
"""
import argparse
import json
import sys

import host_peer  # the socket and its line loop


def log(*parts):
    print("advert_host_peer:", *parts, file=sys.stderr, flush=True)


class Peer:
    def __init__(self, conn, outcomes, unfilled):
        self.conn = conn
        self.outcomes = outcomes
        self.unfilled = unfilled
        self.ready = set()
        self.showings = 0

    def send(self, obj):
        self.conn.sendall((json.dumps(obj) + "\n").encode("utf-8"))

    def event(self, method, arg):
        self.send({"type": "message", "object": "ToponSdk", "method": method,
                   "arg": arg if isinstance(arg, str) else json.dumps(arg)})

    def handle(self, call):
        cid, method, args = call["id"], call["method"], call.get("args", [])
        if method in ("adSetChannel", "adSetDebugLog"):
            self.send({"type": "result", "id": cid, "value": None})
        elif method == "adInit":
            if len(args) != 2 or len(args[0]) != 14 or len(args[1]) != 32:
                self.send({"type": "error", "id": cid, "message": "adInit: a 14-character id and a 32-digit key"})
                return
            self.send({"type": "result", "id": cid, "value": None})
            self.event("onReward", "not json")
        elif method == "adAddAutoLoadPlacements":
            self.send({"type": "result", "id": cid, "value": None})
            for pid in json.loads(args[0]):
                if pid in self.unfilled:
                    self.event("onAdLoadFail", {"placementId": pid, "code": "4001", "message": "no fill"})
                else:
                    self.ready.add(pid)
                    self.event("onAdLoad", {"placementId": pid})
        elif method == "adIsReady":
            self.send({"type": "result", "id": cid, "value": args[0] in self.ready})
        elif method == "adShow":
            pid = args[0]
            self.send({"type": "result", "id": cid, "value": None})
            if pid not in self.ready:
                return
            self.ready.discard(pid)
            outcome = self.outcomes[min(self.showings, len(self.outcomes) - 1)]
            self.showings += 1
            record = {"id": "host-imp-%d" % self.showings, "placement_id": pid, "network_name": "peer"}
            shown = {"placementId": pid, "record": record}
            if outcome == "fail":
                self.event("onAdVideoFail", {"placementId": pid, "code": "5001", "message": "host video failed"})
            else:
                self.event("onAdVideoStart", shown)
                if outcome == "reward":
                    self.event("onAdVideoEnd", shown)
                    self.event("onReward", shown)
                self.event("onAdClose", shown)
            self.ready.add(pid)
            self.event("onAdLoad", {"placementId": pid})
        else:
            self.send({"type": "error", "id": cid, "message": "no method " + method})


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--lifetime", type=float, default=100.0)
    ap.add_argument("--outcomes", default="reward")
    ap.add_argument("--unfilled", default="")
    args = ap.parse_args()
    outcomes = args.outcomes.split("|")
    unfilled = [u for u in args.unfilled.split("|") if u]
    host_peer.serve("hearth-advert-host-", args.lifetime, lambda conn: Peer(conn, outcomes, unfilled))


if __name__ == "__main__":
    main()
