#!/usr/bin/env bash
# Runs a test program with QB_SMALL_DISK naming a file system of 512 KB of
# its own: a tmpfs in a mount namespace made for the run (a user namespace
# too when not root), gone with it. Where the machine allows no namespace the
# program runs without the variable, and its tests say why they skip.
# Usage: on_small_disk.sh COMMAND [ARGS...]
set -euo pipefail
(($#)) || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }

if [ -z "${QB_SMALL_DISK_NAMESPACE:-}" ]; then
  if [ "$(id -u)" = 0 ]; then namespaces=(--mount); else namespaces=(--map-root-user --mount); fi
  if unshare "${namespaces[@]}" true 2>/dev/null; then
    # Mounts made inside stay private to the namespace.
    exec env QB_SMALL_DISK_NAMESPACE=1 unshare "${namespaces[@]}" --propagation private "$0" "$@"
  fi
  echo "$0: no mount namespace here; the test runs without a small disk" >&2
  exec "$@"
fi

disk=$(mktemp -d "${TMPDIR:-/tmp}/quillbay-small-disk-XXXXXX")
if ! mount -t tmpfs -o size=512k,mode=0700 tmpfs "$disk"; then
  rmdir "$disk"
  echo "$0: no tmpfs can be mounted here; the test runs without a small disk" >&2
  exec "$@"
fi
status=0
QB_SMALL_DISK=$disk "$@" || status=$?
umount "$disk"
rmdir "$disk"
exit "$status"
