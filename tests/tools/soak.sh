#!/bin/sh
# A soak run of the body system: STARS stars on disturbed orbits about a heavy one, so that many
# stay and some merge all along, for STEPS steps, through drovna-bench --check-finite, which
# stops at the first step that leaves a star with an infinity or NaN. Every step evaluates all
# pairs: the default run (300 stars, 1000000 steps, seed 1; the CTest test soak) takes about 16
# seconds on 15 cores, half a minute on one core with AVX-512, a minute with AVX2 alone, and three
# to four minutes without either (the scalar kernel). Run from the repository root, where data/
# is; the bench's command may start with an emulator's.
# Usage: sh tests/tools/soak.sh STARS STEPS SEED BENCH-COMMAND...
set -eu
if [ $# -lt 4 ]; then
    echo "usage: sh tests/tools/soak.sh STARS STEPS SEED BENCH-COMMAND..." >&2
    exit 2
fi
stars=$1 steps=$2 seed=$3
shift 3

scenario="$(mktemp)"
left="$(mktemp)"
trap 'rm -f "$scenario" "$left"' EXIT

# A body of mass 100000 at rest at the origin; the stars 200 to 3000 world units from it with the
# number keys' masses, each at about the speed of a circular orbit (a pull of 0.00593 x mass /
# distance^2 per step), give or take a fifth, so that orbits cross.
awk -v n="$stars" -v seed="$seed" 'BEGIN {
    srand(seed)
    centre = 100000
    print "0 0 0 0 " centre
    for (i = 0; i < n; ++i) {
        r = 200 + 2800 * rand()
        a = 6.283185307 * rand()
        v = sqrt(0.00593 * centre / r) * (0.8 + 0.4 * rand())
        printf "%.6f %.6f %.6f %.6f %d\n", r * cos(a), r * sin(a), -v * sin(a), v * cos(a), 2 ^ int(10 * rand())
    }
}' > "$scenario"

start="$(date +%s)"
status=0
"$@" --check-finite --steps "$steps" --root . < "$scenario" > "$left" || status=$?
seconds=$(( $(date +%s) - start ))
echo "soak: $((stars + 1)) bodies, $steps steps, seed $seed: $(wc -l < "$left") left after $seconds s, status $status"
exit "$status"
