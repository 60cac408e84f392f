#!/usr/bin/env bash
# Builds the dbdef benchmark (optimised, without sanitizers) with dbdef, scrscan and the two
# floor programs, and runs it: the first frame on a pseudo-terminal and a batch run, each
# against its floor. Argument: the number of rounds (default 31).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/bench-dbdef"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDBTOOLS_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target dbdef_bench >/dev/null
"$build/bench/dbdef/dbdef_bench" "$@"
