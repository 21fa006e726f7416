#!/usr/bin/env bash
# Checks that the set-up and the package agree: every dependency of the built
# .deb is installed here (where scripts/ensure-deps has run), and every one
# that is no library (the fonts, which dpkg-shlibdeps cannot find) is named
# in scripts/ensure-deps itself, so that the tests run with what a user of
# the package gets on any release.
# Usage: deb_depends_set_up.sh DEB_DIR ENSURE_DEPS
source "$(dirname "$0")/common.sh"
deb=$(find_deb "$1") ensure_deps=$2

# The names in the PACKAGES list of the set-up script, comments left out.
listed=$(sed -n '/^PACKAGES=(/,/^)/p' "$ensure_deps" | sed 's/#.*//; s/PACKAGES=(//; s/)//' |
  tr -s ' \t' '\n\n' | grep -v '^$')
[ -n "$listed" ] || fail "no PACKAGES list in $ensure_deps"

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
checked=0
while IFS= read -r group; do
  # One dependency with its alternatives, versions left out.
  read -r -a names <<<"$(sed 's/([^)]*)//g; s/|/ /g' <<<"$group")"
  ((${#names[@]})) || continue
  checked=$((checked + 1))
  satisfied=""
  for name in "${names[@]}"; do
    if installed "${name%%:*}"; then satisfied=$name; fi
  done
  [ -n "$satisfied" ] || fail "no package of \"$group\" is installed here"
  if ! grep -q '^lib' <<<"$(printf '%s\n' "${names[@]}")"; then
    named=""
    for name in "${names[@]}"; do
      if grep -qxF "$name" <<<"$listed"; then named=$name; fi
    done
    [ -n "$named" ] || fail "\"$group\" is in the package's Depends but not in $ensure_deps"
  fi
done < <(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ *$//')
((checked)) || fail "the package has no dependencies"
echo "all $checked dependencies installed; the ones no library provides are in the set-up's list"
