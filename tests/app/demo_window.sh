#!/usr/bin/env bash
# The demo in a real window: under Xvfb (a virtual X server started here, on a free display) the demo plays the
# same scripted taps in the same simulated time as headless; once every stage passed there too, the X server's
# screen is dumped (xwd) and must show the lobby as the headless capture of the update stage shows it.
set -uo pipefail
build=$1
root=$2
work=$(mktemp -d)
xvfb_pid=""
demo_pid=""
stop() {
  if [ -n "$demo_pid" ]; then
    for child in $(pgrep -P "$demo_pid"); do kill "$child" 2>/dev/null; done
    wait "$demo_pid" 2>/dev/null
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT
fail() { echo "FAIL demo window: $*"; exit 1; }

command -v Xvfb > /dev/null && command -v xwd > /dev/null || fail "Xvfb and xwd are missing (scripts/deps.sh installs them)"

DEMO_HEADLESS=1 DEMO_OUT="$work/headless" bash "$root/scripts/demo.sh" "$build" > "$work/headless.txt" 2>&1 ||
  { tail -n 30 "$work/headless.txt"; fail "the headless run failed"; }
# The demo ends in the lobby as the content update left it, the state of its update picture.
last=$(ls "$work/headless" | grep -E '^[0-9]+-update\.png$')
[ -n "$last" ] || fail "the headless run has no picture of the update stage"

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.err" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=$(cat "$work/display")
[ -n "$display" ] || { cat "$work/xvfb.err"; fail "Xvfb did not start"; }

DISPLAY=":$display" DEMO_SCRIPTED=1 DEMO_OUT="$work/window" bash "$root/scripts/demo.sh" "$build" > "$work/window.txt" 2>&1 &
demo_pid=$!
for _ in $(seq 600); do [ -f "$work/window/result.txt" ] && break; sleep 0.2; done
[ -f "$work/window/result.txt" ] || { tail -n 30 "$work/window.txt"; fail "the window run did not end its stages"; }
grep -q " 0 failed" "$work/window/result.txt" || fail "in the window: $(cat "$work/window/result.txt")"
# The frame that ends the stages reaches the window when it is presented, later on a slow (sanitizer) build
# or a loaded machine: dump the screen until it shows the final state, for at most 20 s.
shown=""
for _ in $(seq 40); do
  sleep 0.5
  DISPLAY=":$display" xwd -root -silent > "$work/screen.xwd" || fail "xwd could not dump the screen"
  if python3 "$root/tests/app/picture_diff.py" "$work/headless/$last" "$work/screen.xwd" 0.5 0.002 > "$work/diff.txt"; then
    shown=yes
    break
  fi
done
[ -n "$shown" ] || { cat "$work/diff.txt"; fail "the window shows other than the headless picture $last"; }
echo "PASS demo window: the screen shows what the headless capture of $last shows"
