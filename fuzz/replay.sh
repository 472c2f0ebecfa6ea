#!/bin/sh
# Replays the seed corpora of both fuzz targets, built with g++ under
# AddressSanitizer and UndefinedBehaviorSanitizer; any finding fails.
#   fuzz/replay.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
out=${1:-build-replay}
mkdir -p "$out"
. fuzz/sources.sh
flags="-std=c++20 -g -O1 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror
  -fsanitize=address,undefined -fno-sanitize-recover=all -I."
g++ $flags fuzz/replay_main.cpp fuzz/record_fuzz.cpp $record_sources -o "$out/record_replay"
g++ $flags fuzz/replay_main.cpp fuzz/settings_fuzz.cpp $settings_sources -o "$out/settings_replay"
"$out/record_replay" fuzz/corpus/record
"$out/settings_replay" fuzz/corpus/settings
