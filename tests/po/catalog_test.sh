#!/bin/sh
# The translation catalogs against the sources: po/mova.pot is the template
# that the sources give today (a text added, changed or removed without
# "cmake --build build --target mova-update-po" fails here), every text of
# it has an English translation in po/en.po that is neither missing, empty
# nor fuzzy, and msgfmt --check passes en.po without a word.
#   catalog_test.sh SOURCE_DIR
set -eu
cd "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

sh po/make_template.sh "$work/mova.pot"
grep -v '^"POT-Creation-Date:' po/mova.pot >"$work/kept.pot"
grep -v '^"POT-Creation-Date:' "$work/mova.pot" >"$work/fresh.pot"
if ! cmp -s "$work/kept.pot" "$work/fresh.pot"; then
  echo "po/mova.pot is not the template of the sources (run the mova-update-po target):"
  diff "$work/kept.pot" "$work/fresh.pot" || true
  status=1
fi

if ! msgcmp po/en.po "$work/mova.pot" 2>"$work/msgcmp.err"; then
  echo "po/en.po does not translate every text of the sources:"
  cat "$work/msgcmp.err"
  status=1
fi
if grep -q '^#~' po/en.po; then
  echo "po/en.po keeps texts that the sources no longer have:"
  grep '^#~ msgid' po/en.po
  status=1
fi

if ! msgfmt --check --statistics -o /dev/null po/en.po 2>"$work/msgfmt.err"; then
  status=1
fi
if [ "$(cat "$work/msgfmt.err")" != "$(grep -c '^msgid ' "$work/mova.pot" | awk '{print $1 - 1 " translated messages."}')" ]; then
  echo "msgfmt --check po/en.po:"
  cat "$work/msgfmt.err"
  status=1
fi
exit $status
