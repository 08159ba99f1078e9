#!/usr/bin/env bash
# Swarm start-up: `hearth swarm` of 100 headless clients of a minimal game, all started at once, each running
# three frames; the figure is the swarm's own first_frame_seconds, from the first fork until every client's
# stats file showed its first frame done, beside the same for a swarm of one client. Median of a few runs.
# Goal: at most 2 s for the hundred on the build machine.
set -euo pipefail
build=${1:?build folder}
runs=${SWARM_BENCH_RUNS:-3}
clients=${SWARM_BENCH_CLIENTS:-100}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/game/lua"
echo '{"name": "swarmbench", "version": "1"}' > "$work/game/game.json"
echo 'Util.Log("bot " .. tostring(os.getenv("HEARTH_BOT_INDEX")))' > "$work/game/lua/Main.lua"
"$build/src/app/hearth" package "$work/game" -o "$work/pkg" > /dev/null

median_first_frame() { # clients -> median seconds
  local figures=() i
  for i in $(seq "$runs"); do
    "$build/src/app/hearth" swarm "$work/pkg" -n "$1" --dir "$work/run$i" --json "$work/run$i.json" \
      --dt 0.02 --frames 3 > "$work/run$i.out"
    figures+=("$(python3 -c 'import json,sys; s=json.load(open(sys.argv[1])); assert s["finished"] == s["clients"], s; print(s["first_frame_seconds"])' "$work/run$i.json")")
    rm -rf "$work/run$i"
  done
  printf '%s\n' "${figures[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
one=$(median_first_frame 1)
many=$(median_first_frame "$clients")
awk -v n="$clients" -v m="$many" -v o="$one" -v runs="$runs" 'BEGIN {
  printf "first frame of every client, median of %d runs: %d clients %.3f s, one client %.3f s\n", runs, n, m, o
  printf "goal | swarm start-up: %d headless clients each past their first frame (baseline: one) | %.3f s | %.3f s | %.1fx | <= 2 s | %s\n", n, m, o, m / o, m <= 2 ? "met" : "MISSED"
}'
