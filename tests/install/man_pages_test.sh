#!/usr/bin/env bash
# The manual pages: mandoc -T lint finds nothing to say (style included; only the
# look-ups of other pages in this machine's manual database are left out), and each
# page renders with man -l and has the sections a reader looks for.
#
#   man_pages_test.sh MANDIR
set -euo pipefail
export LC_ALL=C
dir=${1:?directory of the manual pages}
if ! command -v mandoc >/dev/null; then
  echo "mandoc is not installed (apt-get install mandoc): the manual pages are not checked"
  exit 77
fi

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# page | sections and texts that must be in the rendered page
cases=(
  "scrscan.1|NAME|SYNOPSIS|DESCRIPTION|ENVIRONMENT|FILES|EXIT STATUS|EXAMPLES|SEE ALSO|kte\$\$\$\$\$.tmp|ktp\$\$\$\$\$.tmp|qwd\$\$\$\$\$.tmp|--version|Always 0"
  "dbdef.1|NAME|SYNOPSIS|DESCRIPTION|Keys|ENVIRONMENT|FILES|EXIT STATUS|EXAMPLES|SEE ALSO|TERM|NO_COLOR|LC_ALL|Alt+1|F10|QWD\$\$\$\$\$.TMP|KTP\$\$\$\$\$.TMP|could  not read the temporary file|Database definition aborted by user."
  "dbdef-generate.1|NAME|SYNOPSIS|DESCRIPTION|ENVIRONMENT|FILES|EXIT STATUS|EXAMPLES|SEE ALSO|--scan-only|DBTOOLS_BUILD_DIR|SCRSCAN_WORD|TMPDIR"
)
for c in "${cases[@]}"; do
  IFS='|' read -r -a want <<<"$c"
  page=$dir/${want[0]}
  [ -f "$page" ] || { fail "${want[0]}: missing"; continue; }
  lint=$(mandoc -T lint -W style "$page" 2>&1 |
    grep -v -e 'referenced manual not found' -e 'outdated mandoc.db' || true)
  [ -z "$lint" ] || fail "${want[0]}: mandoc -T lint:"$'\n'"$lint"

  # The page as mandoc renders it, and as man renders it when man is there.
  text=$(mandoc -T ascii "$page" | col -bx)
  if command -v man >/dev/null; then
    if ! manned=$(MANWIDTH=80 MANPAGER=cat man -l "$page" 2>&1 | col -bx) ||
      ! grep -q '^NAME' <<<"$manned"; then
      fail "${want[0]}: man -l did not render it"
    fi
  fi
  for w in "${want[@]:1}"; do
    grep -qF -- "$w" <<<"$text" || fail "${want[0]}: no \"$w\" in the rendered page"
  done
done

# Every exit code has its entry in the EXIT STATUS section.
exit_codes() {  # exit_codes PAGE: the entries of EXIT STATUS
  mandoc -T ascii "$dir/$1" | col -bx | sed -n '/^EXIT STATUS/,/^[A-Z]/p' |
    sed -n -e 's/^     \([0-9][0-9]*\( to [0-9][0-9]*\)\{0,1\}\)$/\1/p' \
      -e 't' -e 's/^     \([0-9][0-9]*\)  .*/\1/p'
}
[ "$(exit_codes dbdef.1 | tr '\n' ' ')" = "0 1 2 3 4 5 6 7 8 9 " ] ||
  fail "dbdef.1: EXIT STATUS lists \"$(exit_codes dbdef.1 | tr '\n' ' ')\", not 0 to 9"
[ "$(exit_codes scrscan.1 | tr '\n' ' ')" = "0 1 " ] ||
  fail "scrscan.1: EXIT STATUS lists \"$(exit_codes scrscan.1 | tr '\n' ' ')\", not 0 and 1"
[ "$(exit_codes dbdef-generate.1 | tr '\n' ' ')" = "0 1 to 8 9 10 11 12 13 14 " ] ||
  fail "dbdef-generate.1: EXIT STATUS lists \"$(exit_codes dbdef-generate.1 | tr '\n' ' ')\""

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "manual pages: lint clean, rendered, complete"
