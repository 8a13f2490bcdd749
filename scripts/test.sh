#!/usr/bin/env bash
# Sets everything up on a fresh machine, builds, and runs every test suite: once as
# released (warnings are errors, into build-ci/), then the Debian package built from that
# build is installed, tried and purged (scripts/package-test.sh), once the unit tests under
# AddressSanitizer and UndefinedBehaviorSanitizer (into build-sanitize/), then each fuzz
# target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --workflow --preset ci
bash scripts/package-test.sh
cmake --workflow --preset sanitize
if command -v clang++-14 >/dev/null 2>&1 && [ -x scripts/fuzz-smoke.sh ]; then
  bash scripts/fuzz-smoke.sh
fi
