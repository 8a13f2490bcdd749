#!/usr/bin/env bash
# Renews the pictures of lumvaro-web's page in docs/: web-convert.png (a conversion's
# closing message with the run's messages) and web-bid.png (a bid with its sums), both in
# a 1024x768 headless Chromium. The browser test takes them on its way through both tasks,
# so the pictures show exactly what it checks. Needs chromium, chromium-driver,
# python3-selenium and the samples in ../shared/samples.
#   bash docs/make-web-screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" --target lumvaro-web lumvaro bietvaro workbook_dump web_priced_workbook
/usr/bin/python3 tests/web/browser_test.py --screenshots docs \
  --web "$build/web/lumvaro-web" --lumvaro "$build/converter/lumvaro" \
  --bietvaro "$build/wizard/bietvaro" --workbook-dump "$build/tools/workbook_dump" \
  --priced-workbook "$build/tests/web_priced_workbook" --samples ../shared/samples
