# The core sources each fuzz target links, shared by build.sh and replay.sh.
common_sources="core/text_line.cpp core/console.cpp core/run_stop.cpp"
record_sources="core/hex_reader.cpp core/hex_image.cpp $common_sources"
settings_sources="core/settings.cpp $common_sources"
