#!/usr/bin/env bash
# A second start of the built program while the first runs, with one set of
# user folders: the second process ends with status 0, the first window
# comes to the front and takes the focus, one main window is on show, and
# the settings file and the cookie store stay as they were. After the first program is killed
# (SIGKILL: its lock file stays behind), a new start shows its window, also
# when the dead program's process id has been given to another process.
# Usage: second_start_hands_over.sh PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../package/common.sh"
source "$here/../support/program_run.sh"
begin_program_check "$@"
make_program_home
start_fixture --cookies

# The windows directly below the root, topmost first (xwininfo's order).
stacking() { xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'; }
# Whether window A (a decimal id) is stacked above window B.
above() {
  local order
  order=$(stacking)
  [[ "$order" == *"$(printf '0x%x' "$1")"*"$(printf '0x%x' "$2")"* ]]
}
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# What a second start must leave alone: the files' contents, sizes, change
# times and inodes, and the list of everything in the user folders.
user_files_state() {
  local file
  for file in "$XDG_CONFIG_HOME/Quillbay/settings.ini" "$XDG_DATA_HOME/Quillbay/cookies.sqlite"; do
    sha256sum "$file"
    stat -c '%n %s %i %Y.%y %Z' "$file"
  done
  find "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" -printf '%p %y %s\n' | sort
}
lock_files() { compgen -G "$XDG_RUNTIME_DIR/ru.quillbay.Quillbay-*.lock" || true; }
page_asked_for() { [ -n "$(fixture_paths memori.ru)" ]; }

start_program_session "$program"
find_main_window
first_pid=$program_pid first_window=$window

# A page that sets cookies, so that the engine has written its cookie store.
xdotool windowfocus --sync "$first_window"
deadline=$((SECONDS + 60))
until xdotool key alt+1 && wait_until 3 page_asked_for; do
  ((SECONDS < deadline)) || fail "the service page was not asked for within 60 s"
done
wait_until 30 test -s "$XDG_DATA_HOME/Quillbay/cookies.sqlite" || fail "the engine wrote no cookie store"

# Another window covers the program's and has the focus.
xmessage -name quillbay-cover -geometry 1280x1024+0+0 "another program" 2>/dev/null &
cover_pid=$!
QB_CLEANUPS+=("kill $cover_pid 2>/dev/null")
cover=$(timeout 30 xdotool search --sync --onlyvisible --classname quillbay-cover) \
  || fail "the covering window did not show"
xdotool windowfocus --sync "$cover"
wait_until 10 above "$cover" "$first_window" || fail "the covering window is not above the program's"
wait_until 10 focused "$cover" || fail "the covering window did not get the focus"
before=$(user_files_state)

# A second start that never hands over hangs here: CTest's time limit ends it.
http_proxy="$fixture_url" setsid "$program" &
second=$!
QB_CLEANUPS+=("kill -- -$second 2>/dev/null")
code=0
wait "$second" || code=$?
echo "the second start ended with status $code"
[ "$code" -eq 0 ] || fail "the second start ended with status $code"

# The hand-over reached the first program: its window is on top with the focus.
wait_until 10 above "$first_window" "$cover" || fail "the first window was not raised: $(stacking)"
wait_until 10 focused "$first_window" || fail "the first window did not get the focus"
kill -0 "$first_pid" || fail "the first program ended"
after=$(user_files_state)
if [ "$before" != "$after" ]; then
  diff <(echo "$before") <(echo "$after") >&2 || true
  fail "the second start changed the user's files"
fi
shown=$(for candidate in $(xdotool search --onlyvisible --class Quillbay 2>/dev/null); do
  window_title "$candidate" | grep 'умный помощник блоггера"$'
done)
[ "$(wc -l <<<"$shown")" -eq 1 ] || fail "main windows on show: $shown"
kill "$cover_pid"

# Killed, the program leaves its lock file behind; the next start is a normal one.
kill -KILL "$first_pid"
wait "$first_pid" 2>/dev/null || true
wait_until 30 session_ended "$first_pid" || kill -KILL -- -"$first_pid" 2>/dev/null || true
[ -n "$(lock_files)" ] || fail "no lock file was left by the killed program"
start_program_session "$program"
find_main_window
echo "after SIGKILL a new start shows its window"

# The same when the dead program's process id now belongs to a live process
# (this shell): the lock file names a running process, but no one holds it.
kill -KILL "$program_pid"
wait "$program_pid" 2>/dev/null || true
stale=$(lock_files)
[ -n "$stale" ] || fail "no lock file was left by the killed program"
printf '%d\0' $$ >"$stale"
start_program_session "$program"
find_main_window
python3 "$here/../support/close_window.py" "$window" || fail "cannot ask the window to close"
expect_clean_end
[ -z "$(lock_files)" ] || fail "the lock file outlived a clean end: $(lock_files)"
echo "a stale lock naming a live process does not block a start either"
