#!/bin/sh
# Writes the template of every console text to OUTPUT: each literal that the
# sources pass to tr() or mark with tr_noop(), Japanese as written.
#   make_template.sh OUTPUT    (run from the source root)
set -eu
output=$1
find core f84 c509 app \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort >"$output.files"
xgettext --language=C++ --from-code=UTF-8 --keyword=tr --keyword=tr_noop \
  --add-comments=TRANSLATORS: --add-location=file --sort-by-file --no-wrap \
  --package-name=mova --copyright-holder="mova contributors" \
  --msgid-bugs-address="mova developers" \
  --files-from="$output.files" -o "$output"
rm -f "$output.files"
