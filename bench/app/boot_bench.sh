#!/usr/bin/env bash
# Boot: process start to the end of "Main.lua" (`hearth run --headless --frames 1`), against a minimal program
# that makes a LuaJIT state, opens the same native modules and runs one script, and against LOVE quitting in
# its load callback with the window disabled and SDL's dummy drivers. Goals: at most 3x the minimal program,
# at most half of LOVE's time, and no more resident memory than LOVE.
set -euo pipefail
build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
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

love_cmd=""
if command -v love > /dev/null; then love_cmd="love $work/love"; fi

/usr/bin/python3 - "$build/src/app/hearth run $work/pkg --headless --frames 1 --data-dir $work/data" \
  "$build/bench/boot_minimal" "$love_cmd" <<'PY'
import os, resource, shlex, statistics, subprocess, sys, time
env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
def measure(cmd, runs=30):
    times, rss = [], 0
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        t = time.perf_counter()
        subprocess.run(shlex.split(cmd), check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - t)
    # ru_maxrss of children is the largest any child reached (KiB).
    rss = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    return statistics.median(times) * 1000, rss
hearth, minimal, love = sys.argv[1], sys.argv[2], sys.argv[3]
m_ms, m_rss = measure(minimal)
h_ms, h_rss = measure(hearth)
print(f"minimal LuaJIT program:   {m_ms:7.2f} ms median")
print(f"hearth run --frames 1:    {h_ms:7.2f} ms median, max RSS {h_rss / 1024:.1f} MiB "
      f"-> {h_ms / m_ms:.2f}x the minimal program (goal <= 3x)")
if love:
    # Measured in a child of its own so its RSS is not mixed with the others.
    out = subprocess.run([sys.executable, "-c", f"""
import os, resource, shlex, statistics, subprocess, time
env = dict(os.environ, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy')
ts = []
for _ in range(30):
    t = time.perf_counter(); subprocess.run(shlex.split({love!r}), env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL); ts.append(time.perf_counter() - t)
print(statistics.median(ts) * 1000, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
"""], capture_output=True, text=True, check=True).stdout.split()
    l_ms, l_rss = float(out[0]), int(out[1])
    print(f"LOVE quitting in load:    {l_ms:7.2f} ms median, max RSS {l_rss / 1024:.1f} MiB "
          f"-> hearth is {h_ms / l_ms:.2f}x LOVE's time (goal <= 0.5x), RSS {h_rss / l_rss:.2f}x (goal <= 1x)")
else:
    print("LOVE is not installed (bash scripts/deps.sh --bench installs it): no comparison")
PY
