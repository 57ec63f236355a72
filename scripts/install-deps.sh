#!/usr/bin/env bash
# Brings a fresh Debian 12 machine to a state where the whole system builds and its tests run.
# Quick when everything is already there: apt is only touched for missing packages.
set -euo pipefail

packages=(
  cmake ninja-build g++ python3
  libboost-all-dev libjsoncpp-dev libprotobuf-dev protobuf-compiler
  libwebsocketpp-dev libdlt-dev dlt-daemon dlt-tools
  zlib1g-dev libsqlite3-dev libcrypto++-dev libssl-dev libcurl4-openssl-dev
  libtinyxml-dev liblua5.2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3-websockets openssl ccache
  chromium
  clang libclang-rt-14-dev llvm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
