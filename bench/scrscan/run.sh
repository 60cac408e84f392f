#!/usr/bin/env bash
# Builds the scanner benchmark (optimised, without sanitizers) with scrscan, the I/O floor
# program and the empty program, and runs it: whole processes in turns, medians and the
# ratio. Argument: the number of rounds (default 31).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/bench-scrscan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDBTOOLS_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target scrscan_bench >/dev/null
"$build/bench/scrscan/scrscan_bench" "$@"
