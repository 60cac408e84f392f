#!/usr/bin/env bash
# Runs every benchmark in turn, each building its own optimised tree: scrscan against its
# floors, dbdef's first frame and batch run against theirs, and the kit in a
# pseudo-terminal. Argument: the number of rounds for scrscan and dbdef (default 31).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
rounds=${1:-31}
"$here/scrscan/run.sh" "$rounds"
echo
"$here/dbdef/run.sh" "$rounds"
echo
"$here/console/run.sh"
