#!/usr/bin/env bash
# Boot: process start to the end of "Main.lua" (`hearth run --headless --frames 1`), against a minimal program
# that makes a LuaJIT state, opens the same native modules and runs one script, and against LOVE quitting in
# its load callback with the window disabled and SDL's dummy drivers. Goals: at most 3x the minimal program,
# at most half of LOVE's time, and no more resident memory than LOVE. Every program is started by
# boot_launcher (posix_spawn and wait4, nothing else in between), which also reads each one's peak memory.
set -euo pipefail
build=${1:?build folder}
runs=${BOOT_BENCH_RUNS:-30}
launcher="$build/bench/boot_launcher"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/game/lua" "$work/love"
echo '{"name": "bootbench", "version": "1"}' > "$work/game/game.json"
echo 'Engine.Application.Quit(0)' > "$work/game/lua/Main.lua"
"$build/src/app/hearth" package "$work/game" -o "$work/pkg" > /dev/null
cat > "$work/love/conf.lua" <<'LUA'
function love.conf(t)
  t.window = false
  t.modules.window = false
  t.modules.graphics = false
  t.modules.audio = false
  t.modules.sound = false
end
LUA
echo 'function love.load() love.event.quit() end' > "$work/love/main.lua"

measure() { # command... -> "median_ms rss_kib"
  "$launcher" --runs "$runs" --env SDL_VIDEODRIVER=dummy --env SDL_AUDIODRIVER=dummy -- "$@" |
    sed -E 's/median_ms=([0-9.]+) min_ms=[0-9.]+ max_rss_kib=([0-9]+)/\1 \2/'
}
read -r m_ms m_rss < <(measure "$build/bench/boot_minimal")
read -r h_ms h_rss < <(measure "$build/src/app/hearth" run "$work/pkg" --headless --frames 1 --data-dir "$work/data")
l_ms="" l_rss=""
if command -v love > /dev/null; then
  read -r l_ms l_rss < <(measure love "$work/love")
fi

awk -v m="$m_ms" -v mr="$m_rss" -v h="$h_ms" -v hr="$h_rss" -v l="$l_ms" -v lr="$l_rss" 'BEGIN {
  printf "%-40s %10s %12s\n", "program (median of runs)", "boot ms", "peak RSS MiB"
  printf "%-40s %10.2f %12.1f\n", "minimal LuaJIT host", m, mr / 1024
  printf "%-40s %10.2f %12.1f\n", "hearth run --headless --frames 1", h, hr / 1024
  if (l != "") printf "%-40s %10.2f %12.1f\n", "LOVE quitting in love.load", l, lr / 1024
  else print "LOVE is not installed (bash scripts/deps.sh --bench installs it): no comparison"
  print ""
  row("boot to the end of Main.lua vs a minimal LuaJIT host", sprintf("%.2f ms", h), sprintf("%.2f ms", m), h / m, "<= 3x", h / m <= 3)
  if (l != "") {
    row("boot vs LOVE quitting in its load callback", sprintf("%.2f ms", h), sprintf("%.2f ms", l), h / l, "<= 0.5x", h / l <= 0.5)
    row("resident memory after boot vs LOVE", sprintf("%.1f MiB", hr / 1024), sprintf("%.1f MiB", lr / 1024), hr / lr, "<= 1x", hr <= lr)
  }
}
function row(what, figure, baseline, ratio, goal, ok) {
  printf "goal | %s | %s | %s | %.2fx | %s | %s\n", what, figure, baseline, ratio, goal, ok ? "met" : "MISSED"
}'
