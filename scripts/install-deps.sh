#!/usr/bin/env bash
# Installs the Debian packages that building, testing and benchmarking need.
# Idempotent: when everything is there it says nothing and changes nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev qt6-translations-l10n
  libxlsxwriter-dev libpugixml-dev libzip-dev libcli11-dev libxml2-dev
  googletest libgtest-dev libgmock-dev
  libcpp-httplib-dev nlohmann-json3-dev
  clang-14 libclang-rt-14-dev
  libreoffice-calc-nogui
  xvfb xauth imagemagick
  chromium chromium-driver python3-selenium
  pandoc weasyprint fonts-dejavu-core poppler-utils
  desktop-file-utils libxml2-utils shared-mime-info
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
