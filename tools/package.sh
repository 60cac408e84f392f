#!/usr/bin/env bash
# Builds the Debian package with the "package" preset (a Release build of the programs,
# installed under /usr) and prints its path: build/package/dbtools_VERSION_ARCH.deb.
set -euo pipefail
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
