#!/usr/bin/env bash
# Runs every benchmark executable under the build's bench/ folder and every bench/**/*.sh script, prints
# their figures as they come, and ends with one table of every goal (scripts/bench_summary.py over the
# Google Benchmark JSON output, bench/goals.tsv, and the scripts' own "goal |" lines).
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
status=0
for exe in $(find "$root/$build/bench" -maxdepth 2 -type f -perm -u+x -name 'bench_*' | sort); do
  name=$(basename "$exe")
  echo "== $name"
  "$exe" --benchmark_min_time=0.2 --benchmark_out="$results/$name.json" --benchmark_out_format=json \
    | tee "$results/$name.txt" || status=1
  python3 "$root/scripts/bench_summary.py" "$root/bench/goals.tsv" "$results" "$name"
done
for script in $(find "$root/bench" -name '*.sh' | sort); do
  name=$(basename "$(dirname "$script")")_$(basename "$script" .sh)
  echo "== $name"
  bash "$script" "$root/$build" | tee "$results/$name.txt" || status=1
done
python3 "$root/scripts/bench_summary.py" "$root/bench/goals.tsv" "$results"
exit $status
