#!/usr/bin/env bash
# Sets everything up on a fresh machine, builds, and runs the main job on the example
# the project ships. The workbook lands in build/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
mkdir -p build/demo
if [ -x build/tools/host_demo ]; then
  build/tools/host_demo build/demo/demo.xlsx
fi
