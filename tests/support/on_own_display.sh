#!/usr/bin/env bash
# Runs a command on an X display of its own (an Xvfb started here, on the
# first free display number, and ended with the command) in a D-Bus session
# of its own. The window tests start through it, so that each has its own
# pointer, keyboard focus and screen, and CTest can run them side by side.
# Usage: on_own_display.sh [--screen WIDTHxHEIGHTxDEPTH] [--] COMMAND [ARGS...]
set -euo pipefail
screen=1280x1024x24
while (($#)); do
  case "$1" in
    --screen) screen=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
(($#)) || { echo "usage: $0 [--screen WxHxD] [--] COMMAND [ARGS...]" >&2; exit 2; }

xvfb=""
end_display() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
}
trap end_display EXIT
trap 'exit 143' TERM INT HUP

# Xvfb picks a free number itself and writes it to the given descriptor once
# it accepts connections.
exec {numbers}< <(exec Xvfb -displayfd 1 -screen 0 "$screen" -nolisten tcp 2>/dev/null)
xvfb=$!
number=""
read -r -t 30 number <&"$numbers" || true
exec {numbers}<&-
[[ "$number" =~ ^[0-9]+$ ]] || { echo "$0: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"

status=0
dbus-run-session -- "$@" || status=$?
exit "$status"
