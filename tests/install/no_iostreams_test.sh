#!/usr/bin/env bash
# The programs start without the iostreams: linking them in (one <iostream> is enough)
# builds their locale tables and relocates their code at every start, before dbdef's first
# frame and scrscan's first read. Their texts go out through stdio.
#
#   no_iostreams_test.sh PROGRAM...
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: no_iostreams_test.sh PROGRAM..." >&2; exit 2; }
if ! command -v nm >/dev/null; then
  echo "nm is not installed (binutils): the program's symbols are not looked at"
  exit 77
fi
failures=0
for program in "$@"; do
  # Linked in (the C++ runtime static) or asked of the shared one (a sanitizer build).
  if { nm -C "$program" 2>/dev/null; nm -C -D "$program"; } |
    grep -E "std::ios_base::Init::Init|std::locale::classic"; then
    echo "FAIL: $program uses the iostreams (the symbols above); write its texts with stdio" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
