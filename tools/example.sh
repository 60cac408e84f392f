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
case ${1:-} in
  --help | -h)
    cat <<'EOF'
Usage: tools/example.sh [APP [INCLUDEFILE]]

Builds scrscan and dbdef (the default preset, or DBTOOLS_BUILD_DIR) and runs
tools/generate.sh on examples/APP (default: orders) or on the application folder APP:
the selection file, scrscan and its messages, dbdef in this terminal, then the include
file. What came before dbdef's screen is shown again once dbdef has ended.
INCLUDEFILE is passed on to tools/generate.sh. See README.md and docs/harness.md.
EOF
    exit 0
    ;;
  -*)
    echo "tools/example.sh: unknown option $1 (usage: tools/example.sh [APP [INCLUDEFILE]])" >&2
    exit 2
    ;;
esac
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

# dbdef's screen covers what the harness printed before it: once dbdef has ended, that
# part (the selection file, the scan and its messages) is shown again, before the
# include file. The harness's exit code is this script's.
"$root/tools/generate.sh" "$app" "${@:2}" | awk '
  !running && /^Running: dbdef/ { running = 1 }
  !running { before[n++] = $0 }
  running && !repeated && /^dbdef ended with exit code/ {
    print ""
    print "What the harness showed before the definition screen, again:"
    for (i = 0; i < n; i++) print before[i]
    print ""
    repeated = 1
  }
  { print; fflush() }
'
