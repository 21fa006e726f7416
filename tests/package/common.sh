# Shared by the package checks: failure reports and a temporary folder that
# goes away with the check.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Creates a temporary folder, removed when the check ends, and stores its
# path in the variable named by the argument (a command substitution would
# run in a subshell and lose the record of what to remove).
make_temp_dir() {
  local dir
  dir=$(mktemp -d "${TMPDIR:-/tmp}/quillbay-package-check.XXXXXX")
  QB_TEMP_DIRS+=("$dir")
  printf -v "$1" '%s' "$dir"
}
QB_TEMP_DIRS=()
QB_CLEANUPS=()
cleanup() {
  local step
  # Last set up, first ended: a program goes before the servers it uses.
  local i
  for ((i = ${#QB_CLEANUPS[@]} - 1; i >= 0; i--)); do eval "${QB_CLEANUPS[i]}" || true; done
  rm -rf "${QB_TEMP_DIRS[@]}"
}
trap cleanup EXIT

# The one .deb in the given folder.
find_deb() {
  local debs=("$1"/*.deb)
  [ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $1, found: ${debs[*]}"
  printf '%s' "${debs[0]}"
}

# The value of KEY in the [Desktop Entry] group of a desktop file.
desktop_value() {
  sed -n "/^\[Desktop Entry\]/,/^\[/{s/^$2=//p}" "$1"
}

# The title of a window as UTF-8 text. xprop writes what the running locale
# cannot show as octal escapes, and a new user's login may have no locale
# set (POSIX): the titles are Cyrillic.
window_title() {
  LC_ALL=C.UTF-8 xprop -id "$1" _NET_WM_NAME
}
