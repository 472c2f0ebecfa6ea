#!/bin/sh
# Builds the two fuzz targets with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into the given directory (default build-fuzz/).
#   fuzz/build.sh [DIR]
#   build-fuzz/record_fuzz -max_total_time=300 fuzz/corpus/record
#   build-fuzz/settings_fuzz -max_total_time=300 fuzz/corpus/settings
set -eu
cd "$(dirname "$0")/.."
out=${1:-build-fuzz}
mkdir -p "$out"
. fuzz/sources.sh
flags="-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I."
clang++ $flags fuzz/record_fuzz.cpp $record_sources -o "$out/record_fuzz"
clang++ $flags fuzz/settings_fuzz.cpp $settings_sources -o "$out/settings_fuzz"
echo "built $out/record_fuzz $out/settings_fuzz"
