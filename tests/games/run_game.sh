#!/usr/bin/env bash
# Runs one script-test game headless with simulated time and checks its outcome:
#   - the exit status equals the game's expected status (file `expect_status`, default 0);
#   - every line of `expect_log` (if present) appears in the log, in order;
#   - no line of `forbid_log` (if present) appears;
#   - `check.py` (if present) passes: run with the game's data folder and a folder for the files it keeps as
#     artefacts ($HEARTH_TEST_ARTEFACTS/<game>, in the build folder), it checks what the game left behind,
#     such as captured pictures.
# Extra `hearth run` options come from the game's `run_args` file (one line), e.g. `--frames 50`.
# The game's environment holds HEARTH_TEST_LOG, the log file's path, so that a game can wait for a line that
# only the log shows (an error that never reaches scripts).
set -uo pipefail
hearth=$1
game=$2
work=$(mktemp -d)
peer_pid=""
trap '[ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null; rm -rf "$work"' EXIT

# A game that talks to a peer names the peer's command line in `peer` (@SOURCE@: the source tree). The peer's
# first line of output, "PORT <n>", gives @PORT@ in run_args and PEER_PORT in the game's environment.
if [ -f "$game/peer" ]; then
  source_dir=$(cd "$(dirname "$0")/../.." && pwd)
  read -r -a peer_cmd < <(sed "s|@SOURCE@|$source_dir|g" "$game/peer")
  "${peer_cmd[@]}" > "$work/peer.out" 2> "$work/peer.err" < /dev/null &
  peer_pid=$!
  for _ in $(seq 100); do grep -q '^PORT ' "$work/peer.out" 2>/dev/null && break; sleep 0.1; done
  PEER_PORT=$(awk '/^PORT /{print $2; exit}' "$work/peer.out")
  export PEER_PORT
fi

# A game checked by more than its log and exit status (the profile it writes, its files edited while it runs)
# has a `driver.py`: it gets the hearth program, the game folder and a work folder, runs the game itself and
# exits 0 when every check held.
if [ -f "$game/driver.py" ]; then
  if /usr/bin/python3 "$game/driver.py" "$hearth" "$game" "$work"; then echo "PASS $(basename "$game")"; exit 0; fi
  echo "FAIL $(basename "$game")"
  exit 1
fi

args=(run "$game" --headless --dt 0.02 --frames 300 --data-dir "$work/data" --log "$work/log.txt")
if [ -f "$game/run_args" ]; then
  # shellcheck disable=SC2046
  read -r -a extra < <(sed "s|@GAME@|$game|g; s|@WORK@|$work|g; s|@PORT@|${PEER_PORT:-}|g" "$game/run_args")
  args+=("${extra[@]}")
fi
export HEARTH_TEST_LOG="$work/log.txt"
timeout 120 "$hearth" "${args[@]}" > "$work/stdout.txt" 2> "$work/stderr.txt"
status=$?
expected=0
[ -f "$game/expect_status" ] && expected=$(cat "$game/expect_status")

fail() {
  echo "FAIL $(basename "$game"): $*"
  echo "--- log"; cat "$work/log.txt" 2>/dev/null | tail -n 60
  echo "--- stderr"; tail -n 30 "$work/stderr.txt"
  exit 1
}

[ "$status" -eq "$expected" ] || fail "exit status $status, expected $expected"
if [ -f "$game/expect_log" ]; then
  python3 - "$game/expect_log" "$work/log.txt" <<'PY' || fail "expected log lines missing (see above)"
import sys
want = [l.rstrip("\n") for l in open(sys.argv[1], encoding="utf-8") if l.strip()]
have = open(sys.argv[2], encoding="utf-8", errors="replace").read().splitlines()
i = 0
for line in have:
    if i < len(want) and want[i] in line:
        i += 1
if i < len(want):
    print("missing, in order from:", repr(want[i]))
    sys.exit(1)
PY
fi
if [ -f "$game/forbid_log" ]; then
  while IFS= read -r bad; do
    [ -z "$bad" ] && continue
    grep -qF -- "$bad" "$work/log.txt" && fail "forbidden log line present: $bad"
  done < "$game/forbid_log"
fi
if [ -f "$game/check.py" ]; then
  artefacts="${HEARTH_TEST_ARTEFACTS:-$work/artefacts}/$(basename "$game")"
  mkdir -p "$artefacts"
  python3 "$game/check.py" "$work/data" "$artefacts" || fail "check.py failed (see above)"
fi
echo "PASS $(basename "$game")"
