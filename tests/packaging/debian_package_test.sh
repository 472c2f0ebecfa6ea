#!/bin/sh
# cpack -G DEB from a built tree into a scratch directory: the package's name,
# fields and file list (against files.txt beside this script, one path a
# line, sorted: a part that adds install rules adds its lines there), then
# the package unpacked with dpkg-deb -x: both programs answer --version and
# --help (in Japanese, and in English from the packaged catalog) from there, each manual page renders with man -l from its .gz as
# the installed page does (tests/install/NAME.1.txt), the changelog and the
# pages carry the project's version, and lintian finds no error. Skipped
# (status 77) where cpack or dpkg-deb is missing.
#   debian_package_test.sh BUILD_DIR TESTS_DIR
set -eu
build=$1
tests=$2
command -v cpack >/dev/null && command -v dpkg-deb >/dev/null || { echo "no cpack or dpkg-deb"; exit 77; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "no project version in $build/CMakeCache.txt"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() {
  echo "$*"
  status=1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log"
  exit 1
}
deb=$scratch/mova_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { ls "$scratch"; echo "no $deb"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = mova ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
# shlibdeps: the C and C++ runtime the binaries link, with their versions.
case "$(field Depends)" in
  *"libc6 (>= "*"libstdc++6 (>= "*) ;;
  *) fail "Depends: $(field Depends)" ;;
esac
# A tree built with the FT232R backend links libftdi1, and the package says so.
if grep -q '^MOVA_FTDI:BOOL=ON$' "$build/CMakeCache.txt" &&
   grep -q '^LIBFTDI1_FOUND:INTERNAL=1$' "$build/CMakeCache.txt"; then
  case "$(field Depends)" in
    *libftdi1*) ;;
    *) fail "built with libftdi1, yet Depends: $(field Depends)" ;;
  esac
fi
[ -n "$(field Description)" ] || fail "no Description"

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort >"$scratch/files"
if ! diff "$tests/packaging/files.txt" "$scratch/files" >"$scratch/files.diff"; then
  fail "the package's files differ from files.txt (< expected, > packaged):"
  cat "$scratch/files.diff"
fi

root=$scratch/root
dpkg-deb -x "$deb" "$root"
mkdir "$scratch/empty"
# --help in Japanese, and in English from the package's own catalog, found
# from the unpacked bin/ as from /usr/bin.
for pair in movaf84:f84 mova509:c509; do
  program=${pair%%:*}
  transcripts=$tests/${pair#*:}/transcripts
  run() { (cd "$scratch/empty" && env -u MOVA_PORT -u LANGUAGE LC_ALL=C.UTF-8 "$@"); }
  out=$(run "$root/usr/bin/$program" --version) || fail "$program --version exited with $?"
  [ "$out" = "$program (mova) $version" ] || fail "$program --version printed: $out"
  run "$root/usr/bin/$program" --help >"$scratch/help" || fail "$program --help exited with $?"
  cmp -s "$scratch/help" "$transcripts/usage.txt" || fail "$program --help differs from $transcripts/usage.txt"
  run env LANGUAGE=en "$root/usr/bin/$program" --help >"$scratch/help" || fail "$program --help (en) exited with $?"
  cmp -s "$scratch/help" "$transcripts/en/usage_1.txt" || fail "$program --help (en) differs from $transcripts/en/usage_1.txt"
done

for page in "$root"/usr/share/man/man1/*.gz; do
  name=$(basename "$page" .gz)
  LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat man -l "$page" >"$scratch/$name.txt" 2>"$scratch/$name.err" \
    || fail "man -l $name.gz failed"
  [ -s "$scratch/$name.err" ] && fail "man -l $name.gz warned: $(cat "$scratch/$name.err")"
  cmp -s "$scratch/$name.txt" "$tests/install/$name.txt" || fail "man -l $name.gz differs from tests/install/$name.txt"
  zcat "$page" | grep -q "^\.TH .* \"mova $version\"" || fail "$name.gz does not name mova $version in .TH"
done

head=$(zcat "$root/usr/share/doc/mova/changelog.gz" | head -n 1)
case "$head" in
  "mova ($version) "*) ;;
  *) fail "the changelog's latest entry is not $version: $head" ;;
esac

if command -v lintian >/dev/null; then
  # Errors fail; warnings and the rest are shown.
  lintian --fail-on error "$deb" >"$scratch/lintian" 2>&1 || fail "lintian reports an error:"
  grep -v 'running with root privileges' "$scratch/lintian" || true
else
  echo "lintian not installed: not run"
fi
exit $status
