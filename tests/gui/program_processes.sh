#!/usr/bin/env bash
# How the built program meets other processes and special files, one case
# per run:
#   stopped        a second start while the first program is stopped
#                  (SIGSTOP) gives up within 6 s: it says so in a box and on
#                  standard error and ends with an error status once the box
#                  is answered; the first program, continued, works on.
#   same-moment    two starts let go in the same moment leave exactly one
#                  window: one ends with status 0, the other runs.
#   signals        SIGTERM and SIGINT end the program as a close does: the
#                  post's texts are saved, the lock and socket go, status 0.
#   fifo           a named pipe in the place of services.json does not hold
#                  the start: the window comes and one note names the file.
# Usage: program_processes.sh PROGRAM CASE
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../package/common.sh"
source "$here/../support/program_run.sh"
case_name=$2
begin_program_check "$@"

# Runs COMMAND... until it succeeds, for at most SECONDS (a decimal number),
# measured to the millisecond.
wait_within() {
  local limit_ms
  limit_ms=$(awk -v s="$1" 'BEGIN { printf "%d", s * 1000 }')
  shift
  local start_ms=$((${EPOCHREALTIME/./} / 1000))
  until "$@"; do
    (($((${EPOCHREALTIME/./} / 1000)) - start_ms < limit_ms)) || return 1
    sleep 0.05
  done
}
running() { kill -0 "$1" 2>/dev/null; }
lock_and_socket() { compgen -G "$XDG_RUNTIME_DIR/ru.quillbay.Quillbay-*" || true; }
close_program() {
  python3 "$here/../support/close_window.py" "$window" || fail "cannot ask the window to close"
  expect_clean_end
}
# The visible windows of process PID (sets found).
windows_of() { found=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null); [ -n "$found" ]; }
main_windows_on_show() {
  local candidate
  for candidate in $(xdotool search --onlyvisible --class Quillbay 2>/dev/null); do
    window_title "$candidate" 2>/dev/null | grep -c 'умный помощник блоггера"$' || true
  done | awk '{ n += $1 } END { print n + 0 }'
}

case "$case_name" in
stopped)
  make_program_home
  start_fixture
  start_program_session "$program"
  find_main_window
  first_pid=$program_pid first_window=$window
  kill -STOP "$first_pid"
  # Continued before it is ended, or the end would wait for it.
  QB_CLEANUPS+=("kill -CONT $first_pid 2>/dev/null")

  make_temp_dir out
  setsid "$program" 2>"$out/stderr" &
  second=$!
  QB_CLEANUPS+=("kill -- -$second 2>/dev/null")
  said() { grep -q 'already running with these settings but does not answer' "$out/stderr"; }
  wait_within 6 windows_of "$second" || fail "the second start showed nothing within 6 s"
  wait_within 6 said || fail "the second start said nothing on standard error: $(cat "$out/stderr")"
  box=$(head -n1 <<<"$found")
  title=$(window_title "$box")
  [[ "$title" == *'":: Quillbay '* ]] || fail "the second start's window is not its message box: $title"
  running "$second" || fail "the second start ended before its box was answered"
  # Answered as from the box's title bar.
  python3 "$here/../support/close_window.py" "$box" || fail "cannot answer the box"
  timeout 10 tail --pid="$second" -f /dev/null || fail "the second start did not end after its box"
  code=0
  wait "$second" || code=$?
  echo "the second start ended with status $code"
  [ "$code" -ne 0 ] || fail "the second start ended with status 0 without handing over"

  # The first program, continued, still has its window and ends well.
  kill -CONT "$first_pid"
  window=$first_window
  [ "$(main_windows_on_show)" -eq 1 ] || fail "main windows on show: $(main_windows_on_show)"
  close_program
  [ -z "$(lock_and_socket)" ] || fail "left behind: $(lock_and_socket)"
  ;;

same-moment)
  make_program_home
  start_fixture
  make_temp_dir gate
  mkfifo "$gate/go"
  # Held open for reading and writing, the pipe never makes an open wait;
  # the starts wait in their read until the lines come, and both come in
  # one write.
  exec 5<>"$gate/go"
  waiting_on_pipe() { grep -q pipe "/proc/$1/wchan" 2>/dev/null; }
  for round in 1 2; do
    pids=()
    for start in a b; do
      http_proxy="$fixture_url" no_proxy="" NO_PROXY="" \
        setsid bash -c 'read -r _ <"$1"; exec "$2"' _ "$gate/go" "$program" &
      pids+=($!)
      QB_CLEANUPS+=("kill -- -$! 2>/dev/null")
    done
    wait_until 10 waiting_on_pipe "${pids[0]}" && wait_until 10 waiting_on_pipe "${pids[1]}" \
      || echo "note: could not see both starts waiting; they are let go anyway"
    printf 'go\ngo\n' >&5
    one_ended() { ! running "${pids[0]}" || ! running "${pids[1]}"; }
    wait_until 60 one_ended || fail "round $round: neither start handed over within 60 s"
    if running "${pids[0]}"; then ended=${pids[1]} program_pid=${pids[0]}; else
      ended=${pids[0]} program_pid=${pids[1]}; fi
    code=0
    wait "$ended" || code=$?
    [ "$code" -eq 0 ] || fail "round $round: the start that handed over ended with status $code"
    find_main_window
    [ "$(main_windows_on_show)" -eq 1 ] || fail "round $round: main windows: $(main_windows_on_show)"
    ! windows_of "$ended" || fail "round $round: the ended start left windows: $found"
    echo "round $round: one window, the other start handed over"
    close_program
  done
  ;;

signals)
  start_fixture
  for signal in TERM INT; do
    make_program_home '[Post]' 'Url=http://blog.example/signals' 'Title=Заголовок при сигнале' \
      'Description=Описание при сигнале' 'Tags=сигнал, выход'
    settings=$XDG_CONFIG_HOME/Quillbay/settings.ini
    start_program_session "$program"
    find_main_window
    # The texts are in the window only now: a save must bring them back.
    printf '%s\n' '[Name]' 'Value=Проверка' >"$settings"
    [ -n "$(lock_and_socket)" ] || fail "no lock or socket while the program runs"
    kill -"$signal" "$program_pid"
    expect_clean_end
    for line in 'Url=http://blog.example/signals' 'Title=Заголовок при сигнале' \
      'Description=Описание при сигнале' 'Tags=сигнал, выход'; do
      grep -qxF "$line" "$settings" || fail "SIG$signal: \"$line\" not saved: $(cat "$settings")"
    done
    [ -z "$(lock_and_socket)" ] || fail "SIG$signal: left behind: $(lock_and_socket)"
    echo "SIG$signal: the post was saved and the program ended with status 0"
  done
  ;;

fifo)
  make_program_home
  mkfifo "$XDG_CONFIG_HOME/Quillbay/services.json"
  start_fixture
  make_temp_dir out
  start_program_session "$program" 2>"$out/stderr"
  # A start that opened the pipe would wait for a writer for ever.
  wait_until 30 main_window_found || fail "no main window within 30 s: $(cat "$out/stderr")"
  notes=$(grep -c 'services.json' "$out/stderr" || true)
  [ "$notes" -eq 1 ] || fail "expected one note naming services.json, got: $(cat "$out/stderr")"
  grep 'services.json' "$out/stderr"
  close_program
  ;;

*)
  fail "unknown case: $case_name"
  ;;
esac
