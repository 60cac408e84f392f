#!/usr/bin/env bash
# Builds the terminal benchmark (optimised, without sanitizers) and runs it: the pick
# list and help page 7 driven in a pseudo-terminal. Arguments: terminal types to try
# (default: xterm-256color, tmux-256color, screen-256color, screen, linux, vt220).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/bench-console"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDBTOOLS_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target kit_pick_demo console_pty_bench >/dev/null
"$build/bench/console/console_pty_bench" "$build/bench/console/kit_pick_demo" "$@"
