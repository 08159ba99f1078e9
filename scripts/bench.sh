#!/usr/bin/env bash
# Runs every benchmark executable under the build's bench/ folder and prints its figures.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
for exe in $(find "$root/$build/bench" -maxdepth 2 -type f -perm -u+x -name 'bench_*' | sort); do
  echo "== $(basename "$exe")"
  "$exe" --benchmark_min_time=0.2 || status=1
done
for script in $(find "$root/bench" -name '*.sh' | sort); do
  echo "== $(basename "$script")"
  bash "$script" "$root/$build" || status=1
done
exit $status
