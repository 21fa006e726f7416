# Shared by the checks that start the built program itself (sourced after
# tests/package/common.sh): a network namespace of its own, user folders of
# its own, the service-page fixture, and waiting for conditions.

QB_TESTS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Runs the calling script again in a network namespace with only a loopback:
# the fixture and the program share it, the program's advert feed (the
# maker's server) fails at once, and nothing leaves this machine. Displays
# and compositors are reached through their socket files. Without a
# namespace (a container that forbids them) the check is skipped, not run
# against the outside. Call it with the script's own arguments.
run_isolated() {
  if [ "${QB_ISOLATED:-}" != 1 ]; then
    if unshare -n true 2>/dev/null; then
      QB_ISOLATED=1 exec unshare -n "$0" "$@"
    elif unshare -r -n true 2>/dev/null; then
      # Root inside, this user outside: what needs the user's own id again
      # (a compositor that refuses root) finds it in QB_OUTSIDE_UID.
      QB_ISOLATED=1 QB_OUTSIDE_UID=$(id -u) QB_OUTSIDE_GID=$(id -g) exec unshare -r -n "$0" "$@"
    fi
    echo "SKIP: no network namespace can be made here (unshare -n)"
    exit 77
  fi
  ip link set lo up || fail "cannot bring up the loopback of the namespace"
  [ "$(ip -o link show | wc -l)" -eq 1 ] || fail "the namespace has more than a loopback: $(ip -o link show)"
}

# The start of a check of the built program, called with the script's own
# arguments, the program first: sets `program` to its full path, lets a stop
# from outside (a time limit) still run the clean-up, insists on a display
# and goes into a network namespace of its own (run_isolated).
begin_program_check() {
  program=$(realpath "$1")
  trap "exit 143" TERM INT
  [ -n "${DISPLAY:-}" ] || fail "no DISPLAY: run through tests/support/on_own_display.sh (CTest does)"
  run_isolated "$@"
}

# User folders of its own, with a stored name so that the main window comes
# straight up instead of the name dialog, and a runtime folder of its own for
# the program's lock and socket. Extra lines for the settings file (a [Post]
# section, say) may follow as arguments.
make_program_home() {
  make_temp_dir home
  export HOME="$home"
  export XDG_CONFIG_HOME="$HOME/config" XDG_DATA_HOME="$HOME/data" XDG_CACHE_HOME="$HOME/cache"
  export XDG_RUNTIME_DIR="$HOME/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  mkdir -p "$XDG_CONFIG_HOME/Quillbay"
  printf '%s\n' '[Name]' 'Value=Проверка' "$@" >"$XDG_CONFIG_HOME/Quillbay/settings.ini"
}

# Starts the service-page fixture (extra arguments go to it) and sets
# fixture_url; it prints "PORT <n>" once it listens.
start_fixture() {
  exec 3< <(exec python3 -u "$QB_TESTS_DIR/fixtures/service_sites.py" "$@")
  local fixture=$!
  QB_CLEANUPS+=("kill $fixture 2>/dev/null")
  local word port
  read -r -t 30 word port <&3 && [ "$word" = PORT ] || fail "the fixture server did not start"
  fixture_url="http://127.0.0.1:$port"
}

# The fixture's answer to /_control/NAME (requests, reset).
fixture_control() {
  python3 - "$fixture_url/_control/$1" <<'PYTHON'
import sys, urllib.request
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
sys.stdout.write(opener.open(sys.argv[1], timeout=10).read().decode())
PYTHON
}

# The paths of the fixture's requests for HOST since its last reset, one a line.
fixture_paths() {
  fixture_control requests | python3 -c '
import json, sys
for r in json.load(sys.stdin):
    if r["host"] == sys.argv[1]:
        print(r["path"])' "$1"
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

# Starts PROGRAM (more arguments follow it) in a session of its own, which
# holds it and the engine's processes so that all of them can be found and
# ended before the folders go; the engine sends its web requests to the
# fixture as a proxy, so the services' real addresses reach it. Sets
# program_pid.
start_program_session() {
  http_proxy="$fixture_url" no_proxy="" NO_PROXY="" setsid "$@" &
  program_pid=$!
  QB_CLEANUPS+=("kill -- -$program_pid 2>/dev/null; wait $program_pid 2>/dev/null;
                 wait_until 30 session_ended $program_pid")
}

# Waits for the program to end by itself and checks that it ended well,
# together with the engine's processes.
expect_clean_end() {
  timeout 60 tail --pid="$program_pid" -f /dev/null || fail "the program did not end within 60 s"
  local code=0
  wait "$program_pid" || code=$?
  [ "$code" -eq 0 ] || fail "the program ended with code $code"
  wait_until 30 session_ended "$program_pid" || fail "the engine's processes outlived the program"
}

# The X main window of the program started last (sets window). xdotool
# ends with an X error when a window goes while it looks at it (the
# program's short-lived helper windows at start-up), so it asks again.
main_window_found() {
  local candidate
  window=""
  for candidate in $(timeout 10 xdotool search --sync --onlyvisible --pid "$program_pid" 2>/dev/null); do
    if window_title "$candidate" 2>/dev/null | grep -q 'умный помощник блоггера"$'; then
      window=$candidate
    fi
  done
  [ -n "$window" ]
}
find_main_window() {
  wait_until 90 main_window_found || fail "no main window of the program within 90 s"
}
