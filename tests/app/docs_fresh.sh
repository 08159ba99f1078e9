#!/usr/bin/env bash
# The committed API reference (docs/api.md) and editor annotations (docs/hearth.lua) must be what the program
# prints: after a change to what scripts can reach, `make docs` writes them anew.
set -uo pipefail
hearth=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for pair in "md api.md" "luals hearth.lua"; do
  read -r format file <<< "$pair"
  if ! "$hearth" api --format "$format" -o "$work/$file"; then
    echo "FAIL: hearth api --format $format failed"
    exit 1
  fi
  if ! diff -u "$root/docs/$file" "$work/$file" > "$work/$file.diff"; then
    echo "FAIL: docs/$file differs from what 'hearth api --format $format' prints: run make docs"
    head -n 40 "$work/$file.diff"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "PASS docs/api.md and docs/hearth.lua match the program"
exit "$status"
