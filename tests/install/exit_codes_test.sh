#!/usr/bin/env bash
# One table of exit codes per program: what --help prints is what the manual page's EXIT
# STATUS and the README (docs/harness.md for the harness) say, code for code and word
# for word (the page may add a detail after the table's words, such as the include
# file's text); and each --help fits an 80-column terminal.
#
#   exit_codes_test.sh SCRSCAN DBDEF SOURCE_DIR
set -euo pipefail
export LC_ALL=C
scrscan=${1:?scrscan} dbdef=${2:?dbdef} src=${3:?source folder}
if ! command -v mandoc >/dev/null; then
  echo "mandoc is not installed (apt-get install mandoc): the pages' tables are not compared"
  exit 77
fi
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Each reader prints "CODE<TAB>TEXT", one line a code, the text's lines joined. The
# comparison drops code marks and double quotes and squeezes blanks.
normal() { sed -e 's/[`"]//g' -e 's/  */ /g' -e 's/ *$//'; }

from_help() {  # the "Exit codes:" block of --help
  awk '
    /^Exit codes:$/ { on = 1; next }
    !on { next }
    match($0, /^  [0-9]+( to [0-9]+)?  +/) {
      if (code != "") print code "\t" text
      code = $0; sub(/^  /, "", code); sub(/  .*$/, "", code)
      text = substr($0, RLENGTH + 1); next
    }
    /^      [^ ]/ && code != "" { t = $0; sub(/^ +/, "", t); text = text " " t; next }
    { exit }
    END { if (code != "") print code "\t" text }' | normal
}

from_page() {  # EXIT STATUS of a manual page, the entries of its tagged list
  mandoc -T ascii -O width=200 "$1" | col -bx | awk '
    /^EXIT STATUS/ { on = 1; next }
    on && /^[A-Z]/ { exit }
    !on { next }
    match($0, /^     [0-9]+( to [0-9]+)?  +/) {
      if (code != "") print code "\t" text
      code = $0; sub(/^ +/, "", code); sub(/  .*$/, "", code)
      text = substr($0, RLENGTH + 1); next
    }
    /^$/ { if (code != "") print code "\t" text; code = ""; next }
    code != "" { t = $0; sub(/^ +/, "", t); text = text " " t }
    END { if (code != "") print code "\t" text }' | normal
}

from_markdown() {  # from_markdown FILE HEADING: the first table with a code column under HEADING
  awk -v heading="$2" '
    $0 == heading { on = 1; next }
    on && /^#/ { exit }
    !on { next }
    /^ *\| *code *\|/ { table = 1; next }
    table && /^ *\|---/ { next }
    table && /^ *\|/ {
      line = $0; sub(/^ *\| */, "", line)
      n = split(line, cell, / *\| */)
      print cell[1] "\t" cell[2]; next
    }
    table { exit }' "$1" | sed 's/\\|/|/g' | normal
}

compare() {  # compare WHAT HELP PAGE README: codes alike; README equal, page beginning alike
  local what=$1 help=$2 page=$3 readme=$4
  [ -s "$help" ] || { fail "$what: --help prints no exit codes"; return; }
  for other in page readme; do
    local file=${!other}
    if ! diff <(cut -f1 "$help") <(cut -f1 "$file") >/dev/null; then
      fail "$what: the codes of --help ($(cut -f1 "$help" | tr '\n' ' ')) and of the $other ($(cut -f1 "$file" | tr '\n' ' ')) differ"
    fi
  done
  while IFS=$'\t' read -r code text; do
    local p r
    p=$(awk -F'\t' -v c="$code" '$1 == c { print $2 }' "$page")
    r=$(awk -F'\t' -v c="$code" '$1 == c { print $2 }' "$readme")
    [[ $p == "$text"* ]] || fail "$what $code: the page says \"$p\"; --help says \"$text\""
    [ "$r" = "$text" ] || fail "$what $code: the README says \"$r\"; --help says \"$text\""
  done <"$help"
}

"$scrscan" --help | from_help >"$base/scrscan.help"
from_page "$src/docs/man/scrscan.1" >"$base/scrscan.page"
from_markdown "$src/README.md" "## scrscan" >"$base/scrscan.readme"
compare scrscan "$base/scrscan.help" "$base/scrscan.page" "$base/scrscan.readme"

"$dbdef" --help | from_help >"$base/dbdef.help"
from_page "$src/docs/man/dbdef.1" >"$base/dbdef.page"
from_markdown "$src/README.md" "## dbdef" >"$base/dbdef.readme"
compare dbdef "$base/dbdef.help" "$base/dbdef.page" "$base/dbdef.readme"

bash "$src/tools/generate.sh" --help | from_help >"$base/harness.help"
from_page "$src/docs/man/dbdef-generate.1" >"$base/harness.page"
from_markdown "$src/docs/harness.md" "## Exit codes" >"$base/harness.readme"
compare dbdef-generate "$base/harness.help" "$base/harness.page" "$base/harness.readme"

# Each --help reads in an 80-column terminal: no line but the usage runs past 79.
for cmd in "$scrscan" "$dbdef" "$src/tools/generate.sh"; do
  long=$("$cmd" --help | awk 'length > 79 && !/^Usage: /')
  [ -z "$long" ] || fail "${cmd##*/} --help: lines longer than 79 columns:"$'\n'"$long"
done

# The codes each table must hold, whatever the words.
expect_codes() {  # expect_codes WHAT FILE CODES...
  local what=$1 file=$2
  shift 2
  [ "$(cut -f1 "$file" | tr '\n' ' ')" = "$* " ] ||
    fail "$what: --help lists the codes \"$(cut -f1 "$file" | tr '\n' ' ')\", not \"$*\""
}
expect_codes scrscan "$base/scrscan.help" 0 1
expect_codes dbdef "$base/dbdef.help" 0 1 2 3 4 5 6 7 8 9 10 11 12 13
expect_codes dbdef-generate "$base/harness.help" 0 "1 to 8" 9 10 11 12 13 14 15 16 17 18

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "exit codes: --help, the manual pages and the README carry one table per program"
