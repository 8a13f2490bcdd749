#!/usr/bin/env bash
# Renews docs/main-window.png and docs/about-window.png: builds the screenshot tool and
# runs the real windows on a virtual display.
#   bash docs/make-screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" --target window_screenshots
xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" \
  "$build/docs/window_screenshots" docs
