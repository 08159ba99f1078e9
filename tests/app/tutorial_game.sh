#!/usr/bin/env bash
# The game that docs/writing-a-game.md builds (docs/tutorial/hello), run as the tutorial runs it: its server on
# loopback, then a headless test run with scripted input and simulated time that ends 0 once the button's
# request came back with the server's greeting.
set -uo pipefail
hearth=$1
game=$2
work=$(mktemp -d)
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT

# Every file the tutorial shows is the file the game runs with.
python3 - "$game" "$game/../../writing-a-game.md" <<'PY' || exit 1
import os, re, sys
game, doc = sys.argv[1], open(sys.argv[2], encoding="utf-8").read()
shown = re.findall(r"<!-- docs/tutorial/hello/(\S+) -->\n```[a-z]*\n(.*?)```\n", doc, re.S)
files = sorted(os.path.relpath(os.path.join(d, f), game) for d, _, fs in os.walk(game) for f in fs)
bad = [f for f, text in shown if open(os.path.join(game, f), encoding="utf-8").read() != text]
missing = sorted(set(files) - {f for f, _ in shown})
if bad or missing:
    print("FAIL: docs/writing-a-game.md shows other text than", bad, "and leaves out", missing)
    sys.exit(1)
PY

python3 "$game/server.py" 0 > "$work/server.out" 2>&1 < /dev/null &
server_pid=$!
for _ in $(seq 100); do grep -q '^listening on ' "$work/server.out" 2>/dev/null && break; sleep 0.1; done
url=$(sed -n 's/^listening on //p' "$work/server.out")
[ -n "$url" ] || { echo "FAIL: the tutorial's server did not start"; cat "$work/server.out"; exit 1; }

(cd "$game" && HELLO_CHECK=1 HELLO_SERVER="$url" timeout 60 "$hearth" run . --headless --size 800x600 --dt 0.02 \
  --frames 10000000 --input input.jsonl --data-dir "$work/data" --log "$work/log.txt") > "$work/out.txt" 2>&1
status=$?
if [ "$status" -ne 0 ] || ! grep -q "hello: the server says hello, player" "$work/log.txt"; then
  echo "FAIL: the tutorial's game ended with status $status"
  tail -n 30 "$work/log.txt" "$work/out.txt"
  exit 1
fi
echo "PASS the tutorial's game: the button's request came back with the greeting"
