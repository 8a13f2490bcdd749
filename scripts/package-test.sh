#!/usr/bin/env bash
# The fresh-machine test of the Debian package, run by scripts/test.sh after the ci
# workflow: checks the desktop and MIME files, builds the package from build-ci/,
# installs it with apt-get, converts the example bill with the installed program, asks
# both programs for their --help, then purges the package and checks that nothing it
# installed is left behind. Installing needs root (sudo when not root, as in
# install-deps.sh); an earlier installation of the package is purged first.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
build=${PACKAGE_BUILD_DIR:-build-ci}  # another build folder for a run by hand
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive
work=$(mktemp -d)
installed_here=no
cleanup() {
  # A failed run does not leave the package on the machine.
  if [ "$installed_here" = yes ]; then $SUDO apt-get purge -y -qq lumvaro >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package-test: $*" >&2; exit 1; }

# The desktop entries and the MIME types, as the desktop reads them.
desktop-file-validate packaging/lumvaro.desktop packaging/bietvaro.desktop
xmllint --noout packaging/lumvaro-gaeb.xml
# shared-mime-info carries its document type inside its own package file; where that is
# installed, the MIME file is validated against it as well.
freedesktop_types=/usr/share/mime/packages/freedesktop.org.xml
if [ -r "$freedesktop_types" ] && grep -q '<!DOCTYPE mime-info \[' "$freedesktop_types"; then
  sed -n '/<!DOCTYPE mime-info \[/,/^]>/p' "$freedesktop_types" | sed '1d;$d' >"$work/mime-info.dtd"
  xmllint --noout --dtdvalid "$work/mime-info.dtd" packaging/lumvaro-gaeb.xml
fi

# The package, built from what the ci workflow built.
[ -f "$build/CPackConfig.cmake" ] || fail "$build/ is not configured: run 'cmake --workflow --preset ci' first"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
shopt -s nullglob
debs=("$work"/package/lumvaro_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one lumvaro_*.deb, found ${#debs[@]}"
deb=${debs[0]}
echo "package: $(basename "$deb")"

if dpkg-query -W -f='${Status}' lumvaro 2>/dev/null | grep -q "installed"; then
  $SUDO apt-get purge -y -qq lumvaro >/dev/null
fi
installed_here=yes
$SUDO apt-get install -y -qq "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "apt-get install failed"; }
dpkg -L lumvaro >"$work/installed.txt"

# The installed programs, from their installed paths.
status=0
mkdir -p "$work/out"
/usr/bin/lumvaro --batch examples/kita-neubau.d83 -o "$work/out/" >/dev/null 2>"$work/batch.log" || status=$?
[ "$status" -eq 0 ] || { cat "$work/batch.log"; fail "lumvaro --batch ended with status $status"; }
[ -s "$work/out/kita-neubau.xlsx" ] || fail "no workbook kita-neubau.xlsx"
/usr/bin/lumvaro --help | grep -q -- "--batch" || fail "lumvaro --help names no --batch"
/usr/bin/bietvaro --help | grep -q -- "--batch" || fail "bietvaro --help names no --batch"
for path in /usr/share/lumvaro/lumvadoc.pdf /usr/share/applications/lumvaro.desktop \
  /usr/share/applications/bietvaro.desktop /usr/share/mime/packages/lumvaro-gaeb.xml \
  /usr/share/icons/hicolor/scalable/apps/lumvaro.svg /usr/share/icons/hicolor/48x48/apps/bietvaro.png; do
  [ -s "$path" ] || fail "$path is not installed"
done
for page in lumvaro bietvaro; do
  zcat "/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH \"\?${page^^}\"\? \"\?1" || fail "$page(1) is no manual page"
done
# The MIME database, brought up to date by shared-mime-info's trigger, knows the kinds
# by their content: the example bill without its ending is still GAEB 90.
if [ -f /usr/share/mime/mime.cache ]; then
  grep -q "application/x-gaeb90" /usr/share/mime/types || fail "the MIME database lacks application/x-gaeb90"
  if command -v gio >/dev/null 2>&1; then
    cp examples/kita-neubau.d83 "$work/tender-without-ending"
    gio info -a standard::content-type "$work/tender-without-ending" | grep -q "application/x-gaeb90" ||
      fail "a GAEB 90 file without its ending is not recognised as application/x-gaeb90"
  fi
fi

# Purged, the package leaves nothing: no file it installed, no folder only it used.
$SUDO apt-get purge -y -qq lumvaro >/dev/null
installed_here=no
left=()
while IFS= read -r path; do
  [ "$path" = "/." ] && continue
  if [ -d "$path" ]; then
    # A folder may stay when another package owns it too.
    dpkg -S "$path" >/dev/null 2>&1 || left+=("$path")
  elif [ -e "$path" ] || [ -L "$path" ]; then
    left+=("$path")
  fi
done <"$work/installed.txt"
[ ${#left[@]} -eq 0 ] || fail "left behind after purging: ${left[*]}"
if [ -f /usr/share/mime/types ] && grep -q "application/x-gaeb90" /usr/share/mime/types; then
  fail "the MIME database still knows application/x-gaeb90 after purging"
fi
echo "package test passed in $((SECONDS - start)) s"
