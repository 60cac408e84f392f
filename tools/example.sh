#!/usr/bin/env bash
# Builds scrscan and dbdef and runs the whole pipeline on a bundled example: the
# selection file, scrscan, its messages, dbdef in this terminal, the include file.
#
#   tools/example.sh [APP [INCLUDEFILE]]
#
# APP is the name of a folder under examples/ (default: orders) or the path of an
# application folder; INCLUDEFILE is passed on to tools/generate.sh. With
# DBTOOLS_BUILD_DIR set, that build folder is brought up to date instead of the
# default preset's.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
. "$root/tools/prereq.sh"

app=${1:-orders}
if [ -d "$root/examples/$app" ]; then
  app=$root/examples/$app
fi

build() {  # runs a build command quietly; shows its output when it fails
  local out
  if ! out=$("$@" 2>&1); then
    printf "%s\n" "$out" >&2
    echo "The build failed (output above)." >&2
    exit 1
  fi
}

echo "Building scrscan and dbdef ..."
if [ -n "${DBTOOLS_BUILD_DIR:-}" ]; then
  build cmake --build "$DBTOOLS_BUILD_DIR" --target scrscan dbdef
else
  cd "$root"
  build cmake --preset default
  build cmake --build --preset default --target scrscan dbdef
  cd - >/dev/null
fi

exec "$root/tools/generate.sh" "$app" "${@:2}"
