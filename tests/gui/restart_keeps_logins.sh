#!/usr/bin/env bash
# Starts the built program twice with one set of user folders against the
# service-page fixture: the page sets a persistent cookie "login" and a
# session cookie "visit". After a clean close (the window asked to close, as
# from its title bar) and a new start, the page must be asked for with the
# persistent cookie and without the session one.
# Usage: restart_keeps_logins.sh PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../package/common.sh"
program=$(realpath "$1")
# A stop from outside (a time limit) still runs the clean-up.
trap "exit 143" TERM INT
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY: run under xvfb-run (./test does)"

# The whole check runs in a network namespace of its own with only a
# loopback: the fixture and the program share it, the program's advert feed
# (the maker's server) fails at once, and nothing leaves this machine. The X
# server is reached through its socket file. Without a namespace (a container
# that forbids them) the check is skipped, not run against the outside.
if [ "${QB_ISOLATED:-}" != 1 ]; then
  if unshare -n true 2>/dev/null; then
    QB_ISOLATED=1 exec unshare -n "$0" "$@"
  elif unshare -r -n true 2>/dev/null; then
    QB_ISOLATED=1 exec unshare -r -n "$0" "$@"
  fi
  echo "SKIP: no network namespace can be made here (unshare -n)"
  exit 77
fi
ip link set lo up || fail "cannot bring up the loopback of the namespace"
[ "$(ip -o link show | wc -l)" -eq 1 ] || fail "the namespace has more than a loopback: $(ip -o link show)"

# User folders of its own, with a stored name so that the main window comes
# straight up instead of the name dialog.
make_temp_dir home
export HOME="$home"
export XDG_CONFIG_HOME="$HOME/config" XDG_DATA_HOME="$HOME/data" XDG_CACHE_HOME="$HOME/cache"
mkdir -p "$XDG_CONFIG_HOME/Quillbay"
printf '[Name]\nValue=Проверка\n' >"$XDG_CONFIG_HOME/Quillbay/settings.ini"

# The fixture prints "PORT <n>" once it listens.
exec 3< <(exec python3 -u "$here/../fixtures/service_sites.py" --cookies)
fixture=$!
QB_CLEANUPS+=("kill $fixture 2>/dev/null")
read -r -t 30 word port <&3 && [ "$word" = PORT ] || fail "the fixture server did not start"
fixture_url="http://127.0.0.1:$port"

# The Cookie headers of the memori page's requests since the last reset of
# the fixture's list, one a line ("-" for none).
memori_cookies() {
  fixture_control requests | python3 -c '
import json, sys
for r in json.load(sys.stdin):
    if r["host"] == "memori.ru" and r["path"].startswith("/link/"):
        print(r["cookie"] or "-")'
}
fixture_control() {
  python3 - "$fixture_url/_control/$1" <<'EOF'
import sys, urllib.request
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
sys.stdout.write(opener.open(sys.argv[1], timeout=10).read().decode())
EOF
}

# Runs COMMAND... until it succeeds, for at most SECONDS.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
session_ended() { ! pgrep -s "$1" >/dev/null; }
page_asked_for() { [ -n "$(memori_cookies)" ]; }

# Starts the program (the engine sends its web requests to the fixture as a
# proxy, so the services' real addresses reach it) and waits for its window.
program_pid="" window=""
start_program() {
  # A session of its own holds the program and the engine's processes, so
  # that all of them can be found and ended before the folders go.
  http_proxy="$fixture_url" no_proxy="" NO_PROXY="" setsid "$program" &
  program_pid=$!
  QB_CLEANUPS+=("kill -- -$program_pid 2>/dev/null; wait $program_pid 2>/dev/null;
                 wait_until 30 session_ended $program_pid")
  local windows candidate
  windows=$(timeout 90 xdotool search --sync --onlyvisible --pid "$program_pid") \
    || fail "no window of the program within 90 s"
  window=""
  for candidate in $windows; do
    if window_title "$candidate" | grep -q 'умный помощник блоггера"$'; then
      window=$candidate
    fi
  done
  [ -n "$window" ] || fail "no main window among the program's windows"
}

# Opens the first service's page with its key (Alt+1), after clearing the
# fixture's list, and waits until the fixture has been asked for it. A key
# that comes right after the window got the input focus is lost at times, and
# nothing outside the program tells when it would be taken, so the key is
# pressed again while the page has not been asked for; any request of this
# step counts.
open_service_page() {
  fixture_control reset >/dev/null
  xdotool windowfocus --sync "$window"
  local deadline=$((SECONDS + 60))
  # A separate command: chained after windowfocus, "key" would send the keys
  # to that window as synthetic events, which GTK ignores.
  until xdotool key alt+1 && wait_until 3 page_asked_for; do
    ((SECONDS < deadline)) || fail "the page was not asked for within 60 s"
  done
}

# Asks the window to close and waits for the program to end well.
close_program() {
  python3 "$here/../support/close_window.py" "$window" || fail "cannot ask the window to close"
  timeout 60 tail --pid="$program_pid" -f /dev/null || fail "the program did not end within 60 s"
  local code=0
  wait "$program_pid" || code=$?
  [ "$code" -eq 0 ] || fail "the program ended with code $code"
  wait_until 30 session_ended "$program_pid" || fail "the engine's processes outlived the program"
}

start_program
open_service_page
first=$(memori_cookies | head -n 1)
[ "$first" = "-" ] || fail "the first start already sent cookies: $first"
# Within the run the page gets both cookies back: the engine took them.
open_service_page
within=$(memori_cookies | head -n 1)
[[ "$within" == *login=kept* && "$within" == *visit=session* ]] \
  || fail "within the first run the page did not get its cookies back: $within"
close_program
[ -s "$XDG_DATA_HOME/Quillbay/cookies.sqlite" ] || fail "no cookie store in $XDG_DATA_HOME/Quillbay"

start_program
open_service_page
close_program
while read -r after; do
  echo "Cookie header after the restart: $after"
  [[ "$after" == *login=kept* ]] || fail "after the restart the login cookie was lost: $after"
  [[ "$after" != *visit=session* ]] || fail "the session cookie outlived the restart: $after"
done < <(memori_cookies)
echo "after a restart the page gets the persistent cookie and not the session one"
