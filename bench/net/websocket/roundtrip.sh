#!/usr/bin/env bash
# Encrypted round trips on loopback against one echo peer, in the same run: the Hearth client (the game
# connection with the frame loop draining as fast as it can), a Node.js client over the npm package `ws`
# doing the same framing and AES work, and a raw TCP ping-pong of the same frame sizes.
#   bench/net/websocket/roundtrip.sh BUILD_DIR [--no-deflate]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
shift || true
here=$(cd "$(dirname "$0")" && pwd)
peer_args=("$@")
peer="$build/bench/net_echo_peer"
client="$build/bench/net_roundtrip_client"
[ -x "$peer" ] && [ -x "$client" ] || { echo "roundtrip: build net_echo_peer and net_roundtrip_client first" >&2; exit 1; }

out=$(mktemp -d)
"$peer" --lifetime 600 "${peer_args[@]}" > "$out/peer.txt" &
peer_pid=$!
trap 'kill $peer_pid 2>/dev/null || true; rm -rf "$out"' EXIT
for _ in $(seq 100); do [ -s "$out/peer.txt" ] && break; sleep 0.05; done
read -r _ ws_port tcp_port < "$out/peer.txt"
url="ws://127.0.0.1:$ws_port/"

# The npm package `ws`, installed once under the build folder.
node_dir="$build/bench/node"
have_node=0
if command -v node >/dev/null; then
  if [ -d "$node_dir/node_modules/ws" ] || npm install --prefix "$node_dir" --no-audit --no-fund --silent ws@8 >/dev/null 2>&1; then
    have_node=1
  else
    echo "roundtrip: npm install ws failed; the Node.js client is skipped" >&2
  fi
fi
# PKCS#1 v1.5 decryption (the server half comes back that way) is refused by Node unless asked for.
node_run() { NODE_PATH="$node_dir/node_modules" node --security-revert=CVE-2023-46809 "$here/node_client.js" "$@" 2>/dev/null | grep "^node "; }

run() { # label count size window
  local label=$1 count=$2 size=$3 window=$4
  "$client" --url "$url" --count "$count" --size "$size" --window "$window" | sed "s/^/$label /"
  if [ $have_node = 1 ]; then node_run "$url" "$count" "$size" "$window" | sed "s/^/$label /"; fi
  "$client" --tcp "$tcp_port" --count "$count" --size "$size" --window "$window" | sed "s/^/$label /"
}

{
  run serial 10000 256 1
  run pipelined 10000 256 64
  run pipelined64 10000 64 64
} | tee "$out/results.txt"

python3 - "$out/results.txt" "${peer_args[@]}" <<'PY'
import sys
rows = {}
for line in open(sys.argv[1]):
    parts = line.split()
    label, who = parts[0], parts[1]
    fields = dict(p.split("=") for p in parts[2:])
    rows[(label, who)] = {k: float(v) for k, v in fields.items()}
def get(label, who, key):
    return rows.get((label, who), {}).get(key)
print()
def line(text, figure, baseline, ratio, goal, ok):
    print("goal | %s | %s | %s | %s | %s | %s" % (text, figure, baseline, ratio, goal, "met" if ok else "MISSED"))
deflate = "no deflate offered" if "--no-deflate" in sys.argv[2:] else "deflate negotiated"
h, t = get("serial", "hearth", "rtt_us"), get("serial", "tcp", "rtt_us")
line("encrypted WebSocket round trip vs raw TCP, " + deflate, "%.1f us" % h, "%.1f us" % t, "%.2fx" % (h / t), "<= 1.3x", h / t <= 1.3)
for label in ("serial", "pipelined"):
    hn, nn = get(label, "hearth", "msgs_per_s"), get(label, "node", "msgs_per_s")
    if nn:
        line("%s round trips/s vs Node.js ws" % label, "%.0f/s" % hn, "%.0f/s" % nn, "%.2fx" % (hn / nn), ">= 1.5x", hn / nn >= 1.5)
p = get("pipelined64", "hearth", "msgs_per_s")
line("pipelined 64-byte encrypted messages", "%.0f/s" % p, "-", "-", ">= 80000/s", p >= 80000)
PY
