#!/usr/bin/env bash
# "учётные записи" opened from the F10 menu while a screen reader listens:
# the program's standard error gets no critical of the toolkit. GTK's
# notebook answered the reader's questions about its tabs with
# "gtk_notebook_get_tab_label: assertion 'list != NULL' failed", once per
# page, as soon as the dialog came up.
# Usage: accounts_dialog_quiet.sh PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../package/common.sh"
source "$here/../support/program_run.sh"
begin_program_check "$@"
make_program_home
start_fixture
make_temp_dir logs
# The accessibility bridge as on a desktop (the test environment keeps it off).
unset NO_AT_BRIDGE
start_program_session "$program" 2>"$logs/stderr"
find_main_window

# A listener as a screen reader is one; its input held open until the end.
exec 4> >(exec /usr/bin/python3 "$QB_TESTS_DIR/fixtures/accessible_events.py" "$program_pid" 120 \
  >"$logs/heard" 2>&1)
QB_CLEANUPS+=("exec 4>&-")
heard() { grep -qF -- "$1" "$logs/heard"; }
if ! wait_until 30 heard listening; then
  # As a user the check runs as root of a user namespace of its own (no
  # network), where the accessibility bus, started by the session from
  # outside, gives its listener no answer: D-Bus sees another user.
  if [ -n "${QB_OUTSIDE_UID:-}" ]; then
    echo "SKIP: the accessibility bus answers no listener inside a user namespace: $(tail -2 "$logs/heard")"
    exit 77
  fi
  fail "the listener did not start: $(cat "$logs/heard")"
fi

dialog_shown() { xdotool search --onlyvisible --pid "$program_pid" --name '^учётные записи$' >/dev/null 2>&1; }
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
geometry=$(xdotool getwindowgeometry --shell "$window")
eval "$geometry"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
xdotool key F10
# The menu is up once the reader hears its item; the item is the last but one.
wait_until 15 heard "учётные записи…" || fail "the F10 menu did not come up: $(tail -5 "$logs/heard")"
xdotool key Up Up Return
wait_until 15 dialog_shown || fail "the dialog did not come up"
# The reader has heard the dialog and its pages, the last one among them.
wait_until 15 heard $'\tTelegram' || fail "the reader heard nothing of the pages"

kill -TERM "$program_pid"
expect_clean_end
if grep -q 'Gtk-CRITICAL' "$logs/stderr"; then
  grep 'Gtk-CRITICAL' "$logs/stderr" >&2
  fail "the toolkit reported criticals"
fi
echo "the dialog came up without a critical of the toolkit"
