#!/usr/bin/env bash
# scripts/check-floors on small trees of its own: each case is one file and
# its include, and whether the script lets it through. The real tree passing
# (SourceFloors.IncludesOnlyReachDown) says nothing of what it would refuse.
# Usage: floors_cases.sh <scripts/check-floors>
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# file | its include | 0: let through, 1: refused
cases=(
  "src/networks/alpha/alpha_post.cpp|networks/alpha/alpha_post.h|0"
  "src/networks/alpha/alpha_post.cpp|publishing/shared.h|0"
  "src/networks/registry_ui.cpp|networks/alpha/alpha_post.h|0"
  "src/networks/alpha/alpha_post.cpp|networks/beta/beta_post.h|1"
  "src/publishing/shared.cpp|networks/alpha/alpha_post.h|1"
  "src/posting/preview_ui.cpp|networks/alpha/alpha_post.h|1"
  "src/window/window_ui.cpp|networks/alpha/alpha_post.h|0"
)
status=0
for entry in "${cases[@]}"; do
  IFS='|' read -r file include expected <<<"$entry"
  tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree/scripts" "$tree/$(dirname "$file")"
  cp "$script" "$tree/scripts/check-floors"
  printf '#include "%s"\n' "$include" >"$tree/$file"
  "$tree/scripts/check-floors" 2>"$work/said"
  got=$?
  if [ "$got" != "$expected" ]; then
    echo "$file including $include: exit $got, expected $expected; it said: $(cat "$work/said")" >&2
    status=1
  elif [ "$expected" = 1 ] && ! grep -q "^$file includes from" "$work/said"; then
    echo "$file including $include was refused without naming the file: $(cat "$work/said")" >&2
    status=1
  fi
done
exit "$status"
