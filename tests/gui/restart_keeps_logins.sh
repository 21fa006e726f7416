#!/usr/bin/env bash
# Starts the built program twice with one set of user folders against the
# service-page fixture: the page sets a persistent cookie "login" and a
# session cookie "visit". After a clean close (the window asked to close, as
# from its title bar) and a new start, the page must be asked for with the
# persistent cookie and without the session one.
# Usage: restart_keeps_logins.sh PROGRAM
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../package/common.sh"
source "$here/../support/program_run.sh"
begin_program_check "$@"
make_program_home
start_fixture --cookies

# The Cookie headers of the memori page's requests since the last reset of
# the fixture's list, one a line ("-" for none).
memori_cookies() {
  fixture_control requests | python3 -c '
import json, sys
for r in json.load(sys.stdin):
    if r["host"] == "memori.ru" and r["path"].startswith("/link/"):
        print(r["cookie"] or "-")'
}
page_asked_for() { [ -n "$(memori_cookies)" ]; }

# Starts the program and waits for its window.
start_program() {
  start_program_session "$program"
  find_main_window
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
  expect_clean_end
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
