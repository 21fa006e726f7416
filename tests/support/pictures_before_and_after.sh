#!/usr/bin/env bash
# The pages' pixel comparison in two environments, each run on a display of
# its own: first with the toolkit's GL and the engine's EGL display in the
# program's process left on, keeping the pictures of the program's side; then
# in the program's own environment, compared with those pictures. The first
# sets what the program then leaves as it is: GDK_GL empty (which the toolkit
# takes for unset) and the EGL library's own default folders of drivers.
# The first run also finds a GL driver in the test program's own process,
# where the second finds none (the test of the own process, run in both).
# Usage: pictures_before_and_after.sh ON_OWN_DISPLAY GUI_TESTS
set -euo pipefail
(($# == 2)) || { echo "usage: $0 ON_OWN_DISPLAY GUI_TESTS" >&2; exit 2; }
own_display=$1
tests=$2
reference=$(mktemp -d "${TMPDIR:-/tmp}/quillbay-pixel-reference.XXXXXX")
trap 'rm -rf "$reference"' EXIT
"$own_display" env GDK_GL= \
  __EGL_VENDOR_LIBRARY_DIRS=/etc/glvnd/egl_vendor.d:/usr/share/glvnd/egl_vendor.d \
  QB_PIXEL_SHOTS="$reference" QB_GL_LEFT_ON=1 \
  "$tests" --gtest_filter=EngineSettingsTest.PagesLookTheSameAsWithTheEnginesDefaults:EngineSettingsTest.TheOwnProcessLoadsAGlDriverOnlyWhereGlIsLeftOn
"$own_display" env QB_PIXEL_REFERENCE="$reference" \
  "$tests" --gtest_filter=EngineSettingsTest.PagesLookAsWithTheToolkitsGl
