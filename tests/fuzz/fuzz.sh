#!/bin/sh
# Runs the fuzz target of image loading for SECONDS seconds in DIR, seeded with the committed
# images and the tests' bad image files that the seed writer writes. Prints libFuzzer's closing
# lines; a failure ends with status 1, the end of the log, and the input that caused it kept in
# DIR. The CTest test fuzz_images of the fuzz build runs it (FUZZ_SECONDS, default 60).
# Usage: sh tests/fuzz/fuzz.sh SEED-WRITER FUZZ-TARGET DIR SECONDS
set -eu
seeds=$1 target=$2 dir=$3 seconds=$4
rm -rf "$dir/seeds"
mkdir -p "$dir/seeds" "$dir/corpus"
"$seeds" "$dir/seeds"

# libpng writes a line for every broken image; the log keeps them out of sight. Decoded images
# reach 2 GiB (SDL's largest), hence the limits; inputs stay small so that many run.
status=0
SDL_VIDEODRIVER=dummy "$target" -max_total_time="$seconds" -rss_limit_mb=8192 \
    -malloc_limit_mb=4096 -max_len=65536 -print_final_stats=1 -artifact_prefix="$dir/" \
    "$dir/corpus" "$dir/seeds" >"$dir/fuzz.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 60 "$dir/fuzz.log"
    echo "fuzz: failed with status $status; log: $dir/fuzz.log"
    exit 1
fi
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$dir/fuzz.log"
echo "fuzz: no failure in $seconds s"
