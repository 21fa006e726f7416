#!/usr/bin/env bash
# Builds the Debian package from the build folder into OUT, which is emptied
# first so that exactly one .deb is there afterwards.
# Usage: build_deb.sh CPACK BUILD_DIR OUT
source "$(dirname "$0")/common.sh"
cpack=$1 build=$2 out=$3
rm -rf "$out"
"$cpack" --config "$build/CPackConfig.cmake" -B "$out"
find_deb "$out" >/dev/null
