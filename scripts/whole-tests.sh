#!/usr/bin/env bash
# Runs each GoogleTest executable of the build whole, as a developer runs one by itself: all its
# tests in one process, from a folder of its own and without the environment CTest gives each
# test. CTest runs every test in a process of its own, so a test that depends on what the tests
# before it left behind (process-wide state, the working folder) passes there and fails here.
# The executables are those that qz_add_test lists in <build>/qz_test_suites.txt.
#
#   scripts/whole-tests.sh [build folder, default build/]     JOBS executables at a time,
#                                                             WHOLE_TIMEOUT seconds each (300)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-${BUILD_DIR:-$top/build}}" && pwd)
jobs=${JOBS:-$(nproc)}
limit=${WHOLE_TIMEOUT:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ! -s "$build/qz_test_suites.txt" ]; then echo "no $build/qz_test_suites.txt" >&2; exit 1; fi
declare -A listed=()
while read -r target _; do listed[$target]=1; done <"$build/qz_test_suites.txt"
mapfile -t programs < <(find "$build" -type f -perm -u+x -name '*_test' -not -path '*/CMakeFiles/*' |
  while read -r program; do [ -n "${listed[$(basename "$program")]:-}" ] && echo "$program"; done |
  sort)
if [ ${#programs[@]} -eq 0 ]; then echo "no test executables in $build" >&2; exit 1; fi

run_one() {
  local program=$1 work=$2 limit=$3 name status=0 start=$SECONDS failed='^\[  FAILED  \] .* \([0-9]+ ms\)$'
  name=$(basename "$program")
  mkdir -p "$work/$name"
  (cd "$work/$name" && env -u QZ_TESTDATA timeout "$limit" "$program" </dev/null \
     >"$work/$name.log" 2>&1) || status=$?
  if [ $status -eq 0 ]; then echo "ok     $name ($((SECONDS - start)) s)"; return 0; fi
  echo "FAILED $name ($((SECONDS - start)) s)"
  if [ $status -eq 124 ]; then
    echo "         timed out after $limit s"
  elif grep -qE "$failed" "$work/$name.log"; then
    grep -E "$failed" "$work/$name.log" | sed 's/^/         /'
  else
    tail -5 "$work/$name.log" | sed 's/^/         /'
  fi
  return 1
}
export -f run_one
printf '%s\n' "${programs[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$work" "$limit" |
  tee "$work/results" || true
passed=$(grep -c '^ok ' "$work/results" || true)
failed=$(grep -c '^FAILED ' "$work/results" || true)
echo "$passed of ${#programs[@]} test executables pass run whole ($failed failed)"
[ "$failed" -eq 0 ] && [ "$passed" -eq ${#programs[@]} ]
