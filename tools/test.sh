#!/usr/bin/env bash
# Builds everything and runs every test. With "sanitize" as argument, under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/prereq.sh
need "command -v tmux" tmux
# The signal tests need strace to deliver a signal at a chosen system call; skipped without.
want "command -v strace" strace || true
# The manual pages' test is skipped without mandoc.
want "command -v mandoc" mandoc || true
preset=${1:-default}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
