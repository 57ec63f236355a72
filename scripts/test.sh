#!/usr/bin/env bash
# The test command: installs what is missing, builds and runs every test. With --full, or in CI
# (CI=true), the sanitizer stage (scripts/sanitize.sh) and the fuzz stage (scripts/fuzz.sh,
# FUZZ_SECONDS per target, default 30) follow once the plain tests pass.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
full=false
if [ "${1:-}" = "--full" ] || [ "${CI:-}" = "true" ]; then full=true; fi
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build=${BUILD_DIR:-$top/build}
(cd "$build" && ctest --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 300)
if [ "$full" = true ]; then
  "$top/scripts/sanitize.sh"
  "$top/scripts/fuzz.sh" "${FUZZ_SECONDS:-30}"
fi
