#!/usr/bin/env bash
# The main job: installs what is missing and builds the system, then starts the host process
# with the stand-in engine and the shipped configuration (etc/qz_vorel.ini), serving JSON on its
# WebSocket until SIGINT or SIGTERM. Further arguments go to the BL (--section.key=value).
#
# Settings persist in QZ_PERSISTENCY_DIR (default <build folder>/persistency), or in the folder
# of a --main.PersistencyPath=DIR argument; the folder is created and printed before the start.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build=${BUILD_DIR:-$top/build}
host="$build/platform/host/qz_host"
if [ ! -x "$host" ]; then
  echo "built; the host process is not part of the tree yet"
  exit 0
fi
persistency=${QZ_PERSISTENCY_DIR:-$build/persistency}
for arg in "$@"; do
  case "$arg" in
    --main.PersistencyPath=*) persistency=${arg#--main.PersistencyPath=} ;;
  esac
done
if [ -z "$persistency" ]; then
  echo "run-main: the persistency folder must not be empty" >&2
  exit 2
fi
mkdir -p "$persistency"
persistency=$(cd "$persistency" && pwd)
echo "run-main: settings persist in $persistency"
export QZ_PERSISTENCY_DIR="$persistency"
exec "$host" --config+="$top/etc/qz_vorel.ini" "$@"
