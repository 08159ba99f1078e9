#!/usr/bin/env bash
# Runs the demo game: starts its peers on loopback, runs the game (in a window when there is a display,
# headless otherwise), stops the peers whatever happens.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
hearth="$root/$build/src/app/hearth"
data=$(mktemp -d)
peers=()
cleanup() {
  for p in "${peers[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$data"
}
trap cleanup EXIT

args=(run "$root/games/demo" --data-dir "$data")
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  args+=(--headless --dt 0.02 --seconds 5)
else
  args+=(--seconds 10)
fi
"$hearth" "${args[@]}"
