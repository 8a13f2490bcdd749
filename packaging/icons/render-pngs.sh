#!/usr/bin/env bash
# Renders the hand-written icons (lumvaro.svg, bietvaro.svg) into the PNG sizes of the
# hicolor theme, stored beside them as NAME-SIZE.png. ImageMagick here has no SVG
# reader, so the way goes through weasyprint (SVG into a PDF page of the icon's size)
# and pdftocairo (the page into PNG with its transparency). Run it after changing an SVG.
set -euo pipefail
cd "$(dirname "$0")"
sizes=(16 24 32 48 64 128 256)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in lumvaro bietvaro; do
  cat >"$work/$name.html" <<HTML
<!DOCTYPE html><html><head><style>@page { size: 256px 256px; margin: 0 }
html, body { margin: 0 } img { display: block; width: 256px; height: 256px }</style></head>
<body><img src="file://$PWD/$name.svg"></body></html>
HTML
  weasyprint --quiet "$work/$name.html" "$work/$name.pdf"
  for size in "${sizes[@]}"; do
    pdftocairo -png -singlefile -transp -scale-to "$size" "$work/$name.pdf" "$name-$size"
  done
done
