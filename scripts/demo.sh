#!/usr/bin/env bash
# Runs the demo game (games/demo) with its servers on loopback: the game server (RSA/AES key exchange and
# encrypted echoes, tests/peers/game_server.py) and the content server (the avatar and the content updates,
# games/demo/servers/content_server.py), both started here and stopped whatever happens.
#
# Headless (no display, or DEMO_HEADLESS=1) the game plays itself from games/demo/input.jsonl, pictures every
# stage into demo-out/ (DEMO_OUT, beside the run's log.txt) and this script prints each picture's path; the exit
# status is 0 only when every stage reached its expected state (and, with DEMO_DOCS set, the pictures are copied
# there too). With a display the game opens a window, plays the same stages and stays for the player.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
case "$build" in /*) ;; *) build="$root/$build" ;; esac
hearth="$build/src/app/hearth"
out=${DEMO_OUT:-$root/demo-out}
work=$(mktemp -d)
peers=()
cleanup() {
  for p in "${peers[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Starts a server in the background (in this shell, so that cleanup knows it); its first line of output
# carries "PORT <n>", which goes into the variable named by the second argument.
start_server() {
  local name=$1 var=$2
  shift 2
  "$@" > "$work/$name.out" 2> "$work/$name.err" < /dev/null &
  peers+=($!)
  for _ in $(seq 100); do grep -q '^PORT ' "$work/$name.out" 2>/dev/null && break; sleep 0.1; done
  local port
  port=$(awk '/^PORT /{print $2; exit}' "$work/$name.out")
  if [ -z "$port" ]; then
    echo "demo: the $name server did not start" >&2
    cat "$work/$name.err" >&2
    exit 1
  fi
  printf -v "$var" '%s' "$port"
}

# The content updates: one bundle signed with a key made for this run, one without a signature.
mkdir -p "$work/content"
"$hearth" keygen -o "$work/signing.pem" > "$work/keygen.out"
public_key=$(tail -n 1 "$work/keygen.out")
"$hearth" pack "$root/games/demo/update/signed" --name demoupdate -o "$work/content/demoupdate.bundle" \
  --sign "$work/signing.pem" > /dev/null
"$hearth" pack "$root/games/demo/update/unsigned" --name demorogue -o "$work/content/demorogue.bundle" > /dev/null

start_server game game_port /usr/bin/python3 "$root/tests/peers/game_server.py" --lifetime 600
start_server content http_port /usr/bin/python3 "$root/games/demo/servers/content_server.py" "$work/content" --lifetime 600

export DEMO_GAME_URL="ws://127.0.0.1:$game_port/"
export DEMO_HTTP="http://127.0.0.1:$http_port"
export DEMO_LOG="$work/log.txt"
args=(run "$root/games/demo" --data-dir "$work/data" --log "$DEMO_LOG" --size 800x600
      --set "bundle_public_key=$public_key")
if [ -n "${DEMO_HEADLESS:-}" ] || [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  rm -rf "$out"
  mkdir -p "$out"
  export DEMO_OUT="$out"
  status=0
  timeout 180 "$hearth" "${args[@]}" --headless --dt 0.02 --frames 50000000 \
    --input "$root/games/demo/input.jsonl" > "$work/stdout.txt" 2>&1 || status=$?
  cp "$DEMO_LOG" "$out/log.txt" 2>/dev/null || true
  grep -E 'demo: (stage|[0-9]+ stages)' "$DEMO_LOG" || true
  echo "pictures:"
  for png in "$out"/*.png; do [ -f "$png" ] && echo "  $png"; done
  # `make demo` keeps the pictures the README shows (DEMO_DOCS: docs/demo) up to date.
  if [ "$status" -eq 0 ] && [ -n "${DEMO_DOCS:-}" ]; then
    mkdir -p "$DEMO_DOCS"
    rm -f "$DEMO_DOCS"/*.png
    cp "$out"/*.png "$DEMO_DOCS"/
  fi
  if [ "$status" -ne 0 ]; then
    echo "demo: FAILED (exit status $status); the end of the log:" >&2
    tail -n 30 "$DEMO_LOG" >&2
  fi
  exit "$status"
else
  # DEMO_SCRIPTED=1: the window plays the same scripted taps in the same simulated time as the headless run
  # (the window test compares the two).
  if [ -n "${DEMO_SCRIPTED:-}" ]; then
    mkdir -p "$out"
    export DEMO_OUT="$out"
    args+=(--window --dt 0.02 --input "$root/games/demo/input.jsonl")
  fi
  DEMO_STAY=1 "$hearth" "${args[@]}"
fi
