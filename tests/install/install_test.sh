#!/bin/sh
# cmake --install into a fresh prefix: the programs, mova-vport's library,
# their catalogs, the manual pages and the sigrok decoder land there, the
# programs run from there (in English under LANGUAGE=en, from the prefix's
# catalogs), and each page renders with man -l without a warning, exactly as
# the expected text beside this script.
#   install_test.sh BUILD_DIR EXPECTED_DIR
set -eu
build=$1
expected_dir=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"

installed=$(cd "$prefix" && find . -type f | sort | tr '\n' ' ')
want="./bin/mova-vport ./bin/mova509 ./bin/movaf84 ./lib/mova/libmova-vport.so ./share/doc/mova/changelog ./share/doc/mova/copyright ./share/locale/en/LC_MESSAGES/mova.mo ./share/locale/ja/LC_MESSAGES/mova.mo ./share/man/man1/mova-vport.1 ./share/man/man1/mova509.1 ./share/man/man1/movaf84.1 ./share/mova/sigrok/pic_icsp/__init__.py ./share/mova/sigrok/pic_icsp/pd.py "
if [ "$installed" != "$want" ]; then
  echo "installed: $installed"
  echo "expected:  $want"
  exit 1
fi

status=0
# mova-vport finds its library from the prefix and runs a command with the port.
rc=0
(cd "$prefix" && "$prefix/bin/mova-vport" -- true 2>"$prefix/vport.err") || rc=$?
if [ "$rc" -ne 0 ]; then
  echo "mova-vport from the prefix exited with $rc:"
  cat "$prefix/vport.err"
  status=1
fi
rm -f "$prefix/vport.err"

for program in movaf84 mova509 mova-vport; do
  # No arguments: the usage screen (movaf84, mova-vport) or nothing yet (mova509); never a crash.
  rc=0
  (cd "$prefix" && "$prefix/bin/$program" >/dev/null 2>&1) || rc=$?
  if [ "$rc" -gt 2 ]; then
    echo "$program from the prefix exited with $rc"
    status=1
  fi
  # English from the catalog under this prefix, which is not the one the
  # build was configured for (mova-vport speaks English only).
  banner=$(cd "$prefix" && env -i LC_ALL=C.UTF-8 LANGUAGE=en "$prefix/bin/$program" 2>&1 | head -n 1) || true
  case "$program:$banner" in
    mova-vport:*|*:"PIC1"*" serial port programmer"*) ;;
    *) echo "$program from the prefix under LANGUAGE=en: $banner"; status=1 ;;
  esac
  page="$prefix/share/man/man1/$program.1"
  LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat man -l "$page" >"$prefix/$program.txt" 2>"$prefix/$program.err" || {
    echo "man -l $program.1 failed"
    status=1
  }
  if [ -s "$prefix/$program.err" ]; then
    echo "man -l $program.1 warned:"
    cat "$prefix/$program.err"
    status=1
  fi
  if ! cmp -s "$prefix/$program.txt" "$expected_dir/$program.1.txt"; then
    echo "man -l $program.1 differs from $expected_dir/$program.1.txt:"
    diff "$expected_dir/$program.1.txt" "$prefix/$program.txt" || true
    status=1
  fi
done
exit $status
