#!/usr/bin/env bash
# Sets everything up on a fresh machine, builds, and runs the main job on the example
# the project ships: the GAEB 90 tender examples/kita-neubau.d83 becomes a workbook in
# build/demo/ (and its text dump beside it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
mkdir -p build/demo
if [ -x build/converter/lumvaro ]; then
  # lumvaro never overwrites a workbook; clear the last demo's so the name stays the same.
  rm -f build/demo/kita-neubau.xlsx build/demo/kita-neubau\ \(*\).xlsx
  status=0
  build/converter/lumvaro --batch examples/kita-neubau.d83 -o build/demo/kita-neubau.xlsx \
    --subtotals --notes --dump >build/demo/kita-neubau.dump.txt || status=$?
  echo "lumvaro exit status: $status (0 = complete)"
  echo "workbook: build/demo/kita-neubau.xlsx, dump: build/demo/kita-neubau.dump.txt"
  exit "$status"
elif [ -x build/tools/host_demo ]; then
  build/tools/host_demo build/demo/demo.xlsx
fi
