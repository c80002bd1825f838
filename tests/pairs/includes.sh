#!/bin/sh
# The pair pass sees nothing above it: no header that any source or header of pairs/ reaches,
# directly or through others, lies in media/, sim/ or app/ or is SDL's. The compiler itself
# follows the includes, system headers too; a header this processor lacks (another one's
# intrinsics) is only named.
# Usage: includes.sh COMPILER REPOSITORY
set -eu
compiler=$1
root=$2
found=""
for file in "$root"/pairs/*.cpp "$root"/pairs/*.h; do
    reached=$("$compiler" -std=c++17 -x c++ -I"$root" -M -MG "$file")
    headers=$(echo "$reached" | tr ' \\' '\n\n' | grep -E "^$root/(media|sim|app)/|/SDL/" || true)
    [ -z "$headers" ] || found="$found${file#"$root"/}: $(echo $headers)
"
done
if [ -n "$found" ]; then
    printf 'pairs/ reaches past its own layer:\n%s' "$found" >&2
    exit 1
fi
