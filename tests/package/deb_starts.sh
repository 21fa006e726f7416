#!/usr/bin/env bash
# Unpacks the built .deb into a temporary root, starts the program there the
# way its desktop entry does, on the current (virtual) display, and checks
# that its main window shows with the package's version in the title and the
# X class that the entry's StartupWMClass names.
# Usage: deb_starts.sh DEB_DIR APP_ID
source "$(dirname "$0")/common.sh"
deb=$(find_deb "$1") id=$2
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY: run through tests/support/on_own_display.sh (CTest does)"

make_temp_dir root
dpkg-deb -x "$deb" "$root"
desktop="$root/usr/share/applications/$id.desktop"
exec_line=$(desktop_value "$desktop" Exec)
wm_class=$(desktop_value "$desktop" StartupWMClass)
[ -n "$exec_line" ] && [ -n "$wm_class" ] || fail "the entry lacks Exec or StartupWMClass"
version=$(dpkg-deb -f "$deb" Version)
version=${version%-*}

# A home of its own, with a stored name so that the main window comes
# straight up instead of the name dialog.
export HOME="$root/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
# The program's lock and socket go into a runtime folder of the check's own.
export XDG_RUNTIME_DIR="$root/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/Quillbay"
printf '[Name]\nValue=Проверка\n' >"$XDG_CONFIG_HOME/Quillbay/settings.ini"

# The program asks the maker's server for its advert feed at start-up; a
# network namespace of its own (only a loopback that is down) keeps the check
# on this machine. The X server is reached through its socket file.
# Without a namespace (a container that forbids them) the check is skipped,
# not run against the outside server.
if unshare -n true 2>/dev/null; then
  isolate=(unshare -n)
elif unshare -r -n true 2>/dev/null; then
  isolate=(unshare -r -n)
else
  echo "SKIP: no network namespace can be made here (unshare -n)"
  exit 77
fi
# Exec holds the command and no field codes; the unpacked bin comes first.
read -r -a command <<<"$exec_line"
[ "$(PATH="$root/usr/bin:$PATH" command -v "${command[0]}")" = "$root/usr/bin/quillbay" ] \
  || fail "Exec=${command[0]} does not start the unpacked program"
PATH="$root/usr/bin:$PATH" "${isolate[@]}" "${command[@]}" &
pid=$!
QB_CLEANUPS+=("kill $pid 2>/dev/null; wait $pid 2>/dev/null")

windows=$(timeout 90 xdotool search --sync --onlyvisible --pid "$pid") \
  || fail "no window of the program within 90 s"
kill -0 "$pid" || fail "the program ended"
title=":: Quillbay $version - умный помощник блоггера"
main=""
for window in $windows; do
  name=$(window_title "$window")
  if [ "$name" = "_NET_WM_NAME(UTF8_STRING) = \"$title\"" ]; then main=$window; fi
done
[ -n "$main" ] || fail "no visible window titled \"$title\" among: $(for w in $windows; do window_title "$w"; done)"
xwininfo -id "$main" | grep -q 'Map State: IsViewable' || fail "the main window is not viewable"

class=$(xprop -id "$main" WM_CLASS)
echo "$class"
[[ "$class" =~ ^WM_CLASS\(STRING\)\ =\ \"[^\"]*\",\ \"([^\"]*)\"$ ]] || fail "unreadable $class"
[ "${BASH_REMATCH[1]}" = "$wm_class" ] \
  || fail "the window's class is \"${BASH_REMATCH[1]}\", the entry's StartupWMClass \"$wm_class\""
echo "the unpacked program shows \"$title\", class $wm_class"
