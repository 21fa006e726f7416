#!/usr/bin/env bash
# with_keyring.sh [--no-secret-service] <program> [arguments]: runs the
# program in a D-Bus session of its own. By default the session has a
# gnome-keyring-daemon of its own (secrets only) whose login keyring is
# made and unlocked with a password of this run's own, in a temporary home
# that is removed at the end; the daemon is ended by its id (given to the
# program as QB_KEYRING_DAEMON_PID), stopped or not. With
# --no-secret-service the session has no Secret Service at all and none can
# be started on demand.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

if [ -z "${QB_KEYRING_SESSION:-}" ]; then
  config=()
  if [ "${1:-}" = "--no-secret-service" ]; then
    shift
    config=(--config-file="$here/session-without-services.conf")
  fi
  export QB_KEYRING_SESSION="${#config[@]}"
  exec dbus-run-session "${config[@]}" -- "$0" "$@"
fi

if [ "$QB_KEYRING_SESSION" != 0 ]; then
  unset QB_KEYRING_SESSION
  exec "$@"
fi
unset QB_KEYRING_SESSION

home="$(mktemp -d "${TMPDIR:-/tmp}/quillbay-keyring.XXXXXX")"
daemon=""
finish() {
  if [ -n "$daemon" ]; then
    # A test may have stopped it (SIGSTOP) to play a keyring that does not
    # answer; stopped, it would never take the SIGTERM.
    kill "$daemon" 2>/dev/null || true
    kill -CONT "$daemon" 2>/dev/null || true
    wait "$daemon" 2>/dev/null || true
  fi
  rm -rf "$home"
}
trap finish EXIT
mkdir -p "$home/data" "$home/run"
chmod 700 "$home/run"
export XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"

password="$(head -c 18 /dev/urandom | base64)"
printf '%s' "$password" | gnome-keyring-daemon --foreground --unlock --components=secrets \
  >"$home/daemon.log" 2>&1 &
daemon=$!
# For the tests that stop it, by its id.
export QB_KEYRING_DAEMON_PID=$daemon

# Ready when the service's name is on the bus.
for _ in $(seq 1 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
       org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
     grep -q "boolean true"; then
    break
  fi
  if ! kill -0 "$daemon" 2>/dev/null; then
    echo "gnome-keyring-daemon ended:" >&2
    cat "$home/daemon.log" >&2
    exit 1
  fi
  sleep 0.1
done
status=0
"$@" || status=$?
exit "$status"
