#!/usr/bin/env bash
# stop_network.sh <state folder>: ends the network start_network.sh started
# (its process, by the id kept in <state>/pid) and removes its data.
set -uo pipefail
state="$1"
if [ -f "$state/pid" ]; then
  pid="$(cat "$state/pid")"
  # Only a process that is still the launcher: the id may have been reused.
  if [ -n "$pid" ] && grep -qs "launch.mjs" "/proc/$pid/cmdline"; then
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
  fi
  rm -f "$state/pid"
fi
rm -rf "$state/tmp" "$state/address"
exit 0
