#!/usr/bin/env bash
# Sets everything up on a fresh machine, builds, and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --workflow --preset default
if command -v clang++-14 >/dev/null 2>&1 && [ -x scripts/fuzz-smoke.sh ]; then
  bash scripts/fuzz-smoke.sh
fi
