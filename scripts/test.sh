#!/usr/bin/env bash
# The test command: installs what is missing, builds and runs every test. With --full, or in CI
# (CI=true), the sanitizer stages (scripts/sanitize.sh: ASan+UBSan over every test, TSan over the
# threading suites) and the fuzz stage (scripts/fuzz.sh) follow once the plain tests pass.
# Every stage prints its time; a summary of all of them ends the run, also a failed one.
# Each sanitizer and fuzz build runs beside the tests before it (they mostly wait, the build
# takes what they leave of the cores); its stage "<name>-build" is the rest of it.
#
# Fuzzing: FUZZ_SECONDS fixes the time per target; otherwise FUZZ_BUDGET (default 300 s of wall
# time for the whole fuzz run) is shared among the targets. See .ci/run for the CI plan.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/stages.sh"
trap 'beside_stop; stage_summary' EXIT
full=false
if [ "${1:-}" = "--full" ] || [ "${CI:-}" = "true" ]; then full=true; fi
build=${BUILD_DIR:-$top/build}
jobs=${JOBS:-$(nproc)}
# In CI a build tree goes once the last stage that uses it has run: kept, the four trees and the
# compiler cache would take some 40 GB at the peak, on a disk other work shares.
done_with() { if [ "${CI:-}" = "true" ]; then rm -rf "$1"; fi; }
stage deps "$top/scripts/install-deps.sh"
stage build "$top/scripts/build.sh"
if [ "$full" = true ]; then beside asan-build "$top/scripts/sanitize.sh" --build asan; fi
# The names first: listing them runs every executable's discovery, which the tests' own run shares.
stage names "$top/scripts/test-names.sh" "$build"
stage tests ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
# Every test executable once more, each whole from a folder of its own (about a minute): a test
# that passes only in a process of its own fails here.
stage whole "$top/scripts/whole-tests.sh" "$build"
if [ "$full" = true ]; then
  stage asan-build joined asan-build
  beside tsan-build "$top/scripts/sanitize.sh" --build tsan
  done_with "$build"
  stage asan "$top/scripts/sanitize.sh" asan
  done_with "${ASAN_BUILD_DIR:-$top/build-asan}"
  stage tsan-build joined tsan-build
  beside fuzz-build "$top/scripts/fuzz.sh" --build
  stage tsan "$top/scripts/sanitize.sh" tsan
  done_with "${TSAN_BUILD_DIR:-$top/build-tsan}"
  stage fuzz-build joined fuzz-build
  if [ -n "${FUZZ_SECONDS:-}" ]; then
    stage fuzz "$top/scripts/fuzz.sh" "$FUZZ_SECONDS"
  else
    stage fuzz env FUZZ_BUDGET="${FUZZ_BUDGET:-300}" "$top/scripts/fuzz.sh"
  fi
fi
