#!/bin/sh
# Builds the two fuzz targets with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into the given directory (default build-fuzz/).
#   fuzz/build.sh [DIR]
#   build-fuzz/fuzz/record_fuzz -max_total_time=300 fuzz/corpus/record
#   build-fuzz/fuzz/settings_fuzz -max_total_time=300 fuzz/corpus/settings
set -eu
cd "$(dirname "$0")/.."
out=${1:-build-fuzz}
CXX=clang++ cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOVA_TESTS=OFF -DMOVA_FUZZ=ON
cmake --build "$out" -j"$(nproc)" --target record_fuzz settings_fuzz
echo "built $out/fuzz/record_fuzz $out/fuzz/settings_fuzz"
