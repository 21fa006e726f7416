#!/usr/bin/env bash
# Installs the build into a temporary root as a package would (prefix /usr)
# and checks the installed desktop files with the desktop's own validators.
# Usage: validate_installed.sh BUILD_DIR APP_ID
source "$(dirname "$0")/common.sh"
build=$1 id=$2
make_temp_dir dest
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
share="$dest/usr/share"
desktop="$share/applications/$id.desktop"
metainfo="$share/metainfo/$id.metainfo.xml"

# desktop-file-validate exits 0 on warnings and hints: any output counts.
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"

# Errors and warnings fail the validation; infos (such as the maker's site
# being plain http) do not.
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
appstreamcli validate-tree --no-net "$dest/usr" || fail "appstreamcli validate-tree"

# One main window, said in the key that this validator knows: the probe
# entry with SingleMainWindow is clean only where the key is known.
probe="$dest/probe.desktop"
printf '%s\n' '[Desktop Entry]' Type=Application Name=Probe Exec=probe SingleMainWindow=true >"$probe"
if [ -z "$(desktop-file-validate "$probe" 2>&1)" ]; then key=SingleMainWindow; else key=X-GNOME-SingleWindow; fi
[ "$(desktop_value "$desktop" "$key")" = true ] || fail "the entry lacks $key=true"
echo "the entry declares one main window with $key"

# The entry, the metainfo and the icon files use one id.
[ "$(desktop_value "$desktop" Icon)" = "$id" ] || fail "Icon= is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
  || fail "the metainfo does not launch $id.desktop"
for size in 16 24 32 48 64 128 256; do
  icon="$share/icons/hicolor/${size}x${size}/apps/$id.png"
  got=$(identify -format '%m %wx%h' "$icon") || fail "no icon $icon"
  [ "$got" = "PNG ${size}x${size}" ] || fail "$icon is $got, expected PNG ${size}x${size}"
done
svg="$share/icons/hicolor/scalable/apps/$id.svg"
python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$svg" \
  || fail "$svg is not well-formed XML"

# man's own warnings for the manual page, as Debian's checks run them.
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
  man --warnings -E UTF-8 -l -Tutf8 -Z "$share/man/man1/quillbay.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "manual page: $warnings"
echo "installed files valid"
