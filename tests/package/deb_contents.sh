#!/usr/bin/env bash
# Checks the built .deb: its files are exactly the program, its headless
# sender, the desktop entry, the metainfo, the icons and the manual page; its
# control fields carry the project's version and the dependencies the program needs at run time.
# Usage: deb_contents.sh DEB_DIR VERSION APP_ID
source "$(dirname "$0")/common.sh"
deb=$(find_deb "$1") version=$2 id=$3

expected=(
  ./usr/bin/quillbay
  ./usr/bin/quillbay-send-due
  "./usr/share/applications/$id.desktop"
  "./usr/share/metainfo/$id.metainfo.xml"
  ./usr/share/man/man1/quillbay.1.gz
  "./usr/share/icons/hicolor/scalable/apps/$id.svg"
)
for size in 16 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
# Everything but folders: files, links and anything else a package can hold.
actual=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
if [ "$actual" != "$wanted" ]; then
  diff <(echo "$wanted") <(echo "$actual") >&2 || true
  fail "the package's files differ from the expected set (< expected, > in the package)"
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quillbay ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version-1" ] || fail "Version is $(field Version), expected $version-1"
[ "$(basename "$deb")" = "quillbay_${version}-1_$(dpkg --print-architecture).deb" ] \
  || fail "unexpected file name $(basename "$deb")"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is $(field Architecture)"
[ "$(field Section)" = web ] || fail "Section is $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
[ -n "$(field Description)" ] || fail "no Description"

# Depends as bare package names, alternatives included.
depends=$(field Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/^ *//; s/ *$//' | grep -v '^$')
echo "Depends: $(field Depends)"
for pattern in '^libwebkit2gtk-4\.[01]-' '^libwxgtk3\.2-' '^libcurl' '^fonts-liberation2?$' '^fonts-noto-color-emoji$' '^librsvg2-common$' '^webp-pixbuf-loader$'; do
  grep -Eq "$pattern" <<<"$depends" || fail "Depends names no package matching $pattern"
done
echo "package contents and control fields as expected"
