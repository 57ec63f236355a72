#!/usr/bin/env bash
# Every CTest name is a test's own words: a name that holds a printed value or type ("# GetParam",
# "byte object", "<...>") changes with the build or cannot be typed after -R, so it fails here.
set -euo pipefail
build=${1:-build}
names=$(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p')
bad=$(printf '%s\n' "$names" | grep -E '[<>#]|byte object' || true)
if [ -n "$bad" ]; then
  echo "test names holding a printed value or type:" >&2
  printf '%s\n' "$bad" | head -n 20 >&2
  exit 1
fi
echo "$(printf '%s\n' "$names" | wc -l) test names, each of its own words"
