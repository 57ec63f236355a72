#!/usr/bin/env bash
# The main job: installs what is missing and builds the system, then starts the host process
# with the stand-in engine and the shipped configuration (etc/qz_vorel.ini), serving JSON on its
# WebSocket until SIGINT or SIGTERM. Further arguments go to the BL (--section.key=value).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
host="${BUILD_DIR:-$top/build}/platform/host/qz_host"
if [ -x "$host" ]; then
  exec "$host" --config+="$top/etc/qz_vorel.ini" "$@"
fi
echo "built; the host process is not part of the tree yet"
