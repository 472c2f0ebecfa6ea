#!/bin/sh
# The README's Quick start and its test command as a new user runs them, on
# a fresh copy of the source tree each time, in both orders: the Quick start
# first (it builds the programs the demo needs and no test, and the demo
# runs), then the test command on the same build folder; and the test
# command first, then the Quick start. The commands are taken from the
# README itself, so the test follows what it says.
#
# Each order builds the whole tree once, so this runs outside ctest, from
# .ci/run. The test command's ctest runs only the tests that QUICKSTART_TESTS
# names (a ctest -R pattern; default a few quick ones; "." for all): the
# suite itself runs elsewhere.
#   tests/quickstart/quickstart_test.sh            both orders, fresh copies
#   tests/quickstart/quickstart_test.sh --quick-first  the first order only
#   tests/quickstart/quickstart_test.sh --before-build  the Quick start in
#       the source tree itself, a fresh clone with no build folder yet (as
#       .ci/run does before its test command there); its output is shown
#   tests/quickstart/quickstart_test.sh --in-tree  the Quick start in the
#       source tree itself, right after the test command ran there on a
#       fresh clone (as .ci/run does): the second order without a build
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
filter=${QUICKSTART_TESTS:-^(Catalogs|Install)[.]|HexRefusals|InputWarnings}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The first two ```sh blocks after "## Quick start".
block() {
  awk -v want="$1" '
    /^## Quick start/ { on = 1; next }
    on && /^## / { exit }
    on && /^```sh$/ { n++; inside = 1; next }
    on && /^```$/ { inside = 0; next }
    on && inside && n == want { print }' "$src/README.md"
}
quick=$(block 1)
tests=$(block 2)
[ -n "$quick" ] && [ -n "$tests" ] || { echo "no Quick start or test command in README.md"; exit 1; }
tests="$tests -R '$filter'"

fresh_tree() {  # the files of the source tree, as a clone has them
  mkdir "$1"
  (cd "$src" && git ls-files -z --cached --others --exclude-standard |
     tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | (cd "$1" && tar -xf -)
}

run_step() {  # run_step TREE LABEL COMMAND
  echo "== $2: $3"
  if ! (cd "$1" && sh -c "$3") > "$1.log" 2>&1 < /dev/null; then
    cat "$1.log"
    echo "FAILED: $2"
    exit 1
  fi
}

check_demo() {  # check_demo LOG
  grep -q 'プログラムデータ書き込み完了' "$1" || { cat "$1"; echo "FAILED: the demo did not program the chip"; exit 1; }
}

if [ "${1:-}" = "--before-build" ]; then
  [ ! -e "$src/build" ] || { echo "FAILED: $src/build exists; --before-build wants a fresh clone"; exit 1; }
  echo "== the Quick start before anything is built: $quick"
  (cd "$src" && sh -c "$quick") > "$work/before-build.log" 2>&1 < /dev/null || { cat "$work/before-build.log"; echo "FAILED"; exit 1; }
  cat "$work/before-build.log"
  check_demo "$work/before-build.log"
  [ ! -e "$src/build/tests/mova_tests" ] || { echo "FAILED: the Quick start built the tests"; exit 1; }
  echo "passed"
  exit 0
fi

if [ "${1:-}" = "--in-tree" ]; then
  [ -x "$src/build/tests/mova_tests" ] || { echo "FAILED: run the test command in $src first"; exit 1; }
  echo "== the Quick start after the test command: $quick"
  (cd "$src" && sh -c "$quick") > "$work/in-tree.log" 2>&1 < /dev/null || { cat "$work/in-tree.log"; echo "FAILED"; exit 1; }
  check_demo "$work/in-tree.log"
  echo "passed"
  exit 0
fi

fresh_tree "$work/quick-first"
run_step "$work/quick-first" "Quick start on a fresh tree" "$quick"
check_demo "$work/quick-first.log"
[ ! -e "$work/quick-first/build/tests/mova_tests" ] || { echo "FAILED: the Quick start built the tests"; exit 1; }
run_step "$work/quick-first" "then the test command" "$tests"

[ "${1:-}" = "--quick-first" ] && { echo "passed"; exit 0; }

fresh_tree "$work/tests-first"
run_step "$work/tests-first" "test command on a fresh tree" "$tests"
run_step "$work/tests-first" "then the Quick start" "$quick"
check_demo "$work/tests-first.log"
echo "both orders passed"
