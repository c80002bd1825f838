#!/bin/sh
# Every unit of the build is compiled without contraction of multiplications and additions into
# fused multiply-adds: its command asks for -ffp-contract=off, and nothing after it (such as
# -ffast-math) asks for contraction again. The one exception is the bench's algebraic pass, the
# comparison step in the form other programs take it, whose bodies are not the sandbox's.
# Usage: contraction.sh COMPILE_COMMANDS_JSON
set -eu
awk '
    /"command":/ { command = $0 }
    /"file":/ {
        file = $0
        sub(/.*"file": *"/, "", file)
        sub(/".*/, "", file)
        units++
        if (file ~ /\/tools\/bench\/algebraic\.cpp$/) next
        # The last word that decides contraction must be -ffp-contract=off.
        last = ""
        n = split(command, words, " ")
        for (i = 1; i <= n; i++)
            if (words[i] ~ /^-ffp-contract=/ || words[i] == "-ffast-math") last = words[i]
        if (last != "-ffp-contract=off") {
            print file ": " (last == "" ? "no -ffp-contract=off" : last) > "/dev/stderr"
            bad++
        }
    }
    END {
        if (units == 0) { print "no units in " FILENAME > "/dev/stderr"; exit 1 }
        exit bad > 0
    }' "$1"
