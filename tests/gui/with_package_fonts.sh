#!/usr/bin/env bash
# Runs a program with a font configuration of its own that offers exactly the
# fonts of the named Debian packages: links to their font files in one folder,
# and no other folder, alias or rule. This is what a system with only the
# package's dependencies has to offer the engine.
# Usage: with_package_fonts.sh WORK_DIR PACKAGE... -- PROGRAM [ARGUMENT...]
set -euo pipefail
work=$1
shift
packages=()
while (($#)) && [ "$1" != "--" ]; do
  packages+=("$1")
  shift
done
[ "${1:-}" = "--" ] && (($# > 1)) || {
  echo "usage: $0 WORK_DIR PACKAGE... -- PROGRAM [ARGUMENT...]" >&2
  exit 2
}
shift

rm -rf "$work"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/fonts" "$work/cache"
count=0
for package in "${packages[@]}"; do
  while IFS= read -r file; do
    # Real font files only; a package may also ship links to its own fonts.
    [ -f "$file" ] && [ ! -L "$file" ] || continue
    ln -s "$file" "$work/fonts/$(basename "$file")"
    count=$((count + 1))
  done < <(dpkg-query -L "$package" | grep -E '\.(ttf|otf|ttc|pfb)$')
done
((count)) || {
  echo "no font files in the packages ${packages[*]}" >&2
  exit 1
}
cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$work/fonts</dir>
  <cachedir>$work/cache</cachedir>
</fontconfig>
CONF
echo "$count font files of ${packages[*]}"
status=0
FONTCONFIG_FILE="$work/fonts.conf" QB_TEST_FONT_FOLDER="$work/fonts" "$@" || status=$?
exit "$status"
