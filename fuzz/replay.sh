#!/bin/sh
# Replays the seed corpora of both fuzz targets, built under AddressSanitizer
# and UndefinedBehaviorSanitizer; any finding fails.
#   fuzz/replay.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
out=${1:-build-replay}
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Debug -DMOVA_SANITIZE=ON -DMOVA_TESTS=OFF -DMOVA_FUZZ=ON
cmake --build "$out" -j"$(nproc)" --target record_replay settings_replay
"$out/fuzz/record_replay" fuzz/corpus/record
"$out/fuzz/settings_replay" fuzz/corpus/settings
