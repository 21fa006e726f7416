#!/usr/bin/env bash
# with_window.sh [--no-secret-service] <program> [arguments]: runs a window
# test of the pds group on an X server of its own (xvfb-run picks a free
# display and ends the server) in a D-Bus session with a keyring of its own
# (with_keyring.sh, which takes the option). QB_SCREEN_SIZE (WIDTHxHEIGHTxDEPTH,
# 1280x1024x24 when not set) gives a taller screen for a documentation
# picture of a window that would scroll on the usual one.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export NO_AT_BRIDGE=1
exec xvfb-run -a -s "-screen 0 ${QB_SCREEN_SIZE:-1280x1024x24}" "$here/with_keyring.sh" "$@"
