#!/usr/bin/env bash
# dbdef starts without the iostreams: linking them in (one <iostream> is enough) builds
# their locale tables and relocates their code at every start, before the first frame.
# Its texts go out through stdio.
#
#   no_iostreams_test.sh DBDEF
set -euo pipefail
dbdef=${1:?dbdef}
if ! command -v nm >/dev/null; then
  echo "nm is not installed (binutils): the program's symbols are not looked at"
  exit 77
fi
# Linked in (the C++ runtime static) or asked of the shared one (a sanitizer build).
if { nm -C "$dbdef" 2>/dev/null; nm -C -D "$dbdef"; } | grep -E "std::ios_base::Init::Init|std::locale::classic"; then
  echo "FAIL: $dbdef uses the iostreams (the symbols above); write its texts with stdio" >&2
  exit 1
fi
