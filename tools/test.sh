#!/usr/bin/env bash
# Builds everything and runs every test. With "sanitize" as argument, under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
case ${1:-} in
  --help | -h)
    cat <<'EOF'
Usage: tools/test.sh [PRESET]

Builds everything with the CMake preset PRESET (default: default, the build in
build/default; sanitize: AddressSanitizer and UndefinedBehaviorSanitizer in
build/sanitize) and runs every test with ctest. It needs cmake, ninja-build, g++,
libncurses-dev, libgtest-dev and tmux: it names the Debian package of the first one
missing and stops. mandoc and man-db (for the manual pages' test) it installs with
apt-get when it runs as root, and otherwise names them; without mandoc that test is
skipped.
EOF
    exit 0
    ;;
  -*)
    echo "tools/test.sh: unknown option $1 (usage: tools/test.sh [PRESET]; see --help)" >&2
    exit 2
    ;;
esac
cd "$(dirname "$0")/.."
. tools/prereq.sh
need "command -v tmux" tmux
# The signal tests need strace to deliver a signal at a chosen system call; skipped without.
want "command -v strace" strace || true
# The manual pages' test is skipped without mandoc.
want "command -v mandoc" mandoc || true
want "command -v man" man-db || true
preset=${1:-default}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
