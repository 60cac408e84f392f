#!/usr/bin/env bash
# Builds the Debian package with the "package" preset (a Release build of the programs,
# installed under /usr) and prints its path: build/package/dbtools_VERSION_ARCH.deb.
set -euo pipefail
if [ $# -gt 0 ]; then
  if [ "$1" = --help ] || [ "$1" = -h ]; then
    cat <<'EOF'
Usage: tools/package.sh

Builds the Debian package with the "package" preset (a Release build installed under
/usr, packaged by CPack) and prints its path, build/package/dbtools_VERSION_ARCH.deb.
Two builds of one commit give the same file byte for byte. It needs cmake,
ninja-build, g++ and libncurses-dev (it names the Debian package of one missing and
stops), and dpkg-dev, file, mandoc and lintian, which it installs with apt-get when
it runs as root and otherwise names.
EOF
    exit 0
  fi
  echo "tools/package.sh takes no arguments (see tools/package.sh --help)" >&2
  exit 2
fi
# The archives CPack writes take their modes from the umask: the same in every build.
umask 022
cd "$(dirname "$0")/.."
prereq_for=package
. tools/prereq.sh
packaging_prereq
out=$(mktemp)
trap 'rm -f "$out"' EXIT
if ! { cmake --preset package && cmake --build --preset package && cpack --preset package; } >"$out" 2>&1; then
  cat "$out" >&2
  echo "The package build failed (output above)." >&2
  exit 1
fi
sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$out"
