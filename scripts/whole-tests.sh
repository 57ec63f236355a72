#!/usr/bin/env bash
# Runs each test executable of the framework (qzbase, qzcl, qzcm, qznav, testing) whole, as a
# developer runs one by itself: all its tests in one process, from a folder of its own and
# without the environment CTest gives each test. CTest runs every test in a process of its own,
# so a test that depends on what the tests before it left behind (process-wide state, the
# working folder) passes there and fails here.
#
#   scripts/whole-tests.sh [build folder, default build/]     JOBS executables at a time
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-${BUILD_DIR:-$top/build}}" && pwd)
jobs=${JOBS:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mapfile -t programs < <(for area in qzbase qzcl qzcm qznav testing; do
  [ -d "$build/$area" ] && find "$build/$area" -type f -perm -u+x -name '*_test'
done | sort)
if [ ${#programs[@]} -eq 0 ]; then echo "no framework test executables in $build" >&2; exit 1; fi

run_one() {
  local program=$1 work=$2 name
  name=$(basename "$program")
  mkdir -p "$work/$name"
  if (cd "$work/$name" && env -u QZ_TESTDATA timeout 600 "$program" >"$work/$name.log" 2>&1); then
    echo "ok     $name"
  else
    echo "FAILED $name"
    grep -E '^\[  FAILED  \].*\(' "$work/$name.log" | sed 's/^/         /'
    return 1
  fi
}
export -f run_one
status=0
printf '%s\n' "${programs[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$work" || status=1
echo "${#programs[@]} framework test executables run whole"
exit $status
