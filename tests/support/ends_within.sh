#!/usr/bin/env bash
# ends_within.sh SECONDS COMMAND [ARGS...]: runs a test program that closes
# its window and writes the moment it did (microseconds since the epoch) to
# the file named by QB_CLOSED_AT; fails when the program fails, wrote no
# moment, or ended more than SECONDS after it. Says how long the end took.
set -euo pipefail
limit=$1
shift
mark=$(mktemp "${TMPDIR:-/tmp}/quillbay-closed.XXXXXX")
trap 'rm -f "$mark"' EXIT
: >"$mark"
status=0
QB_CLOSED_AT="$mark" "$@" || status=$?
ended=${EPOCHREALTIME/./}
[ "$status" -eq 0 ] || { echo "the test program failed (status $status)" >&2; exit 1; }
closed=$(cat "$mark")
[ -n "$closed" ] || { echo "the test program never closed its window" >&2; exit 1; }
took=$(awk -v us=$((ended - closed)) 'BEGIN { printf "%.2f", us / 1e6 }')
echo "the program ended ${took} s after its window was closed (at most ${limit} s)"
awk -v t="$took" -v l="$limit" 'BEGIN { exit !(t <= l) }' ||
  { echo "the end waited ${took} s" >&2; exit 1; }
