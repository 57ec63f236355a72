#!/usr/bin/env bash
# The fuzz stage: builds the libFuzzer targets of fuzz/ with clang (ASan+UBSan) and runs each for
# a bounded time, starting from its seeds in fuzz/corpus/<target>/ (every seed is run first, so
# the regression inputs kept there are checked on every run).
#
#   scripts/fuzz.sh [seconds per target, default 30] [target...]
#   FUZZ_BUDGET=<seconds> scripts/fuzz.sh [target...]
#   scripts/fuzz.sh --build      # builds the targets only
#
# With FUZZ_BUDGET (and no seconds given) the wall time of the runs is planned instead: the
# targets run JOBS at a time, so each gets FUZZ_BUDGET divided by the number of rounds (at least
# FUZZ_MIN_SECONDS, default 10, so that every seed is still run). More targets then mean shorter
# runs, not a longer stage.
#
# FUZZ_BUILD_DIR chooses the build folder (default build-fuzz/), JOBS how many targets run at
# once, QZ_EXCLUDE folders left out of the build. Inputs found on the way stay in
# <build>/corpus/<target>/; a failing input is written to <build>/artifacts/<target>/ and the
# run fails. Reproduce it with: <build>/fuzz/<target> <input>
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
jobs=${JOBS:-$(nproc)}
budget=${FUZZ_BUDGET:-}
seconds=30
build_only=false
if [ "${1:-}" = --build ]; then build_only=true; shift; fi
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  seconds=$1
  budget=""
  shift
elif [ $# -gt 0 ] && [ -z "$budget" ] && [[ "$1" != fuzz_* ]]; then
  echo "usage: $0 [seconds per target] [target...]" >&2
  exit 2
fi
case "$budget" in
  '') ;;
  *[!0-9]*) echo "FUZZ_BUDGET must be a number of seconds" >&2; exit 2 ;;
esac

if ! command -v clang++ >/dev/null; then
  echo "clang++ not found: scripts/install-deps.sh installs it" >&2
  exit 1
fi

# Line tables only (FUZZ_FLAGS): crash reports keep file and line, the build is much quicker.
flags=${FUZZ_FLAGS:--O1 -g1 -DNDEBUG}
args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_FUZZ=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$flags"
      "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$flags")
if [ -n "${QZ_EXCLUDE:-}" ]; then args+=("-DQZ_EXCLUDE=$QZ_EXCLUDE"); fi
if [ -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" "${args[@]}" >/dev/null
else
  CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja "${args[@]}"
fi
cmake --build "$build" -j "$jobs" --target fuzzers
if [ "$build_only" = true ]; then exit 0; fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/fuzz/fuzz_*; do
    if [ -x "$exe" ]; then targets+=("$(basename "$exe")"); fi
  done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets built" >&2
  exit 1
fi
if [ -n "$budget" ]; then
  rounds=$(( (${#targets[@]} + jobs - 1) / jobs ))
  seconds=$(( budget / rounds ))
  minimum=${FUZZ_MIN_SECONDS:-10}
  if [ "$seconds" -lt "$minimum" ]; then seconds=$minimum; fi
  echo "== fuzz budget ${budget} s: ${#targets[@]} targets, ${jobs} at a time, ${rounds} round(s)"
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_one() {  # <target>: one bounded run, its output in <build>/logs/<target>.log
  local target=$1
  local work="$build/corpus/$target" artifacts="$build/artifacts/$target/"
  mkdir -p "$work" "$artifacts" "$build/logs"
  local seeds=()
  if [ -d "$top/fuzz/corpus/$target" ]; then seeds=("$top/fuzz/corpus/$target"); fi
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=8192 -print_final_stats=1 -artifact_prefix="$artifacts" \
    "$work" "${seeds[@]}" >"$build/logs/$target.log" 2>&1
}

echo "== fuzzing ${targets[*]}: ${seconds} s each, ${jobs} at a time"
pids=()
names=()
failed=()
wait_one() {  # waits for the oldest running target
  local pid=${pids[0]} name=${names[0]}
  pids=("${pids[@]:1}")
  names=("${names[@]:1}")
  if wait "$pid"; then
    echo "$name: $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$build/logs/$name.log" | tail -1)"
  else
    failed+=("$name")
    echo "$name: FAILED (log $build/logs/$name.log)"
    tail -n 60 "$build/logs/$name.log"
  fi
}
for target in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/$target" ]; then
    echo "$target: not built" >&2
    failed+=("$target")
    continue
  fi
  run_one "$target" &
  pids+=($!)
  names+=("$target")
  if [ ${#pids[@]} -ge "$jobs" ]; then wait_one; fi
done
while [ ${#pids[@]} -gt 0 ]; do wait_one; done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed: ${failed[*]} (inputs in $build/artifacts/)" >&2
  exit 1
fi
