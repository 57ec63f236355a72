#!/usr/bin/env bash
# The main job: installs what is missing and builds the system. Once the host process exists it
# is started here with the stand-in engine, serving JSON on its WebSocket.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
host="${BUILD_DIR:-$top/build}/platform/host/qz_host"
if [ -x "$host" ]; then
  exec "$host" "$@"
fi
echo "built; the host process is not part of the tree yet"
