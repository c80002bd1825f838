#!/bin/sh
# What an instruction-set unit defines with external linkage, weak definitions included, must be
# its entry points and nothing else: any other such definition, an inline function's copy above
# all, may be the one the linker keeps for callers on processors without that instruction set.
# Weak data objects (nm's V) hold no code: the compiler's DW.ref.__gxx_personality_v0, for one,
# the unwinder's pointer to C++'s personality routine that the sanitizer build emits.
# Usage: symbols.sh NM OBJECT... -- ENTRY...
set -eu
nm=$1
shift
objects=""
while [ "$1" != "--" ]; do
    objects="$objects $1"
    shift
done
shift
status=0
for object in $objects; do
    defined=$("$nm" --defined-only --extern-only --demangle "$object" |
        awk '$2 != "V" { sub(/^[0-9a-f]* *[A-Za-z] /, ""); print }')
    [ -n "$defined" ] || { echo "$object defines nothing with external linkage" >&2; status=1; }
    echo "$defined" | while IFS= read -r symbol; do
        allowed=no
        for entry in "$@"; do
            case "$symbol" in "$entry("*) allowed=yes ;; esac
        done
        [ "$allowed" = yes ] || { echo "$object: $symbol" >&2; exit 1; }
    done || status=1
done
exit $status
