#!/usr/bin/env bash
# The manual pages: mandoc -T lint finds nothing to say (style included; only the
# look-ups of other pages in this machine's manual database are left out); each page
# renders with mandoc and with man -l, has the sections a reader looks for, shows every
# text it quotes whole (a word of a quoted message that is a macro name is not read as
# the macro), carries the programs' own messages as the sources have them, and names the
# package and its version in its footer.
#
#   man_pages_test.sh MANDIR SOURCE_DIR VERSION
set -euo pipefail
export LC_ALL=C
dir=${1:?directory of the manual pages} src=${2:?source folder} version=${3:?version}
if ! command -v mandoc >/dev/null; then
  echo "mandoc is not installed (apt-get install mandoc): the manual pages are not checked"
  exit 77
fi
have_man=1
if ! command -v man >/dev/null; then
  have_man=0
  echo "man is not installed (apt-get install man-db): pages rendered with mandoc only"
fi

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The rendered text, each paragraph on one line and blanks squeezed, so that a text that
# the renderer wrapped is still found whole.
joined() { sed 's/^ *//' | tr -s ' ' | awk 'NF { printf "%s ", $0; next } { print "" } END { print "" }'; }

# The texts a page quotes (.Ql and .Dq), as the reader is meant to see them: a quoted
# argument up to its closing quote, else every word up to a closing delimiter.
quoted_texts() {  # quoted_texts PAGE
  awk '
    /^\.(Ql|Dq)[ ]|[ ](Ql|Dq)[ ]/ {
      line = $0
      sub(/^.*(^\.|[ ])(Ql|Dq)[ ]+/, "", line)
      if (substr(line, 1, 1) == "\"") {
        line = substr(line, 2)
        sub(/".*$/, "", line)
      } else {
        n = split(line, w, " ")
        text = ""
        for (i = 1; i <= n; i++) {
          if (w[i] ~ /^[.,;:)(]$/) break
          text = text (text == "" ? "" : " ") w[i]
        }
        line = text
      }
      gsub(/\\&/, "", line); gsub(/\\ /, " ", line); gsub(/\\-/, "-", line); gsub(/\\e/, "\\", line)
      print line
    }' "$1"
}

# page | sections and texts that must be in the rendered page
cases=(
  "scrscan.1|NAME|SYNOPSIS|DESCRIPTION|ENVIRONMENT|FILES|EXIT STATUS|EXAMPLES|SEE ALSO|kte\$\$\$\$\$.tmp|ktp\$\$\$\$\$.tmp|qwd\$\$\$\$\$.tmp|--version|/usr/share/dbtools/examples/orders"
  "dbdef.1|NAME|SYNOPSIS|DESCRIPTION|Keys|ENVIRONMENT|FILES|EXIT STATUS|EXAMPLES|SEE ALSO|TERM|NO_COLOR|LC_ALL|Alt+1|F10|QWD\$\$\$\$\$.TMP|KTP\$\$\$\$\$.TMP|at least one index|73 characters"
  "dbdef-generate.1|NAME|SYNOPSIS|DESCRIPTION|ENVIRONMENT|FILES|EXIT STATUS|EXAMPLES|SEE ALSO|--scan-only|--reuse|--from previous|--batch|--version|DBTOOLS_BUILD_DIR|SCRSCAN_WORD|TMPDIR"
)
# page | a message of a program, as the page quotes it | the source file that writes it
messages=(
  "dbdef.1| could  not read the temporary file|dbdef/model/error_protocol.cpp"
  "dbdef.1|  ERROR: # of dbfs in TMP is not the same as in the KTP file|dbdef/model/error_protocol.cpp"
  "dbdef.1| Databases containing all MEMO type fields are not allowed|dbdef/model/error_protocol.cpp"
  "dbdef.1| No database names to find in screens.  Cannot continue|dbdef/model/error_protocol.cpp"
  "dbdef.1| Database definition aborted by user.|dbdef/model/error_protocol.cpp"
  "dbdef.1| Could not take every answer from previous include file |dbdef/model/error_protocol.cpp"
  "dbdef.1| is not fully defined. Cannot generate. Exit anyway? (Y/N)|dbdef/navigation.cpp"
  "dbdef.1|Invalid mode|console/display_check.cpp"
  "dbdef.1|cannot read |dbdef/model/work_file_loader.cpp"
  "scrscan.1|< Fatal error > in |scrscan/driver.cpp"
)

for c in "${cases[@]}"; do
  IFS='|' read -r -a want <<<"$c"
  name=${want[0]}
  page=$dir/$name
  [ -f "$page" ] || { fail "$name: missing"; continue; }
  lint=$(mandoc -T lint -W style "$page" 2>&1 |
    grep -v -e 'referenced manual not found' -e 'outdated mandoc.db' || true)
  [ -z "$lint" ] || fail "$name: mandoc -T lint:"$'\n'"$lint"

  # The page as mandoc renders it, and as man (groff) renders it.
  renders=("mandoc|$(mandoc -T ascii -O width=200 "$page" | col -bx)")
  if [ "$have_man" -eq 1 ]; then
    manned=$(MANWIDTH=200 MANPAGER=cat man -l "$page" 2>/dev/null | col -bx) || manned=
    grep -q '^NAME' <<<"$manned" || fail "$name: man -l did not render it"
    renders+=("man -l|$manned")
  fi
  for r in "${renders[@]}"; do
    how=${r%%|*} text=${r#*|}
    flat=$(joined <<<"$text")
    for w in "${want[@]:1}"; do
      grep -qF -- "$w" <<<"$text" || fail "$name ($how): no \"$w\""
    done
    # The footer: the package, its version, the page's date.
    footer=$(grep -v '^ *$' <<<"$text" | tail -n 1)
    [[ $footer == "dbtools $version "* ]] || fail "$name ($how): the footer \"$footer\" does not name dbtools $version"
    while IFS= read -r q; do
      [ -n "$q" ] || continue
      grep -qF -- "$(tr -s ' ' <<<"$q")" <<<"$flat" || fail "$name ($how): the quoted text \"$q\" is not shown whole"
    done < <(quoted_texts "$page")
    for m in "${messages[@]}"; do
      IFS='|' read -r mpage msg source <<<"$m"
      [ "$mpage" = "$name" ] || continue
      grep -qF -- "$(tr -s ' ' <<<"$msg")" <<<"$flat" || fail "$name ($how): the message \"$msg\" is not in the page"
    done
  done
done
for m in "${messages[@]}"; do
  IFS='|' read -r _ msg source <<<"$m"
  grep -qF -- "$msg" "$src/$source" || fail "$source does not write \"$msg\": the page quotes a message the program no longer has"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "manual pages: lint clean, rendered by mandoc and man, quoted texts whole, messages the programs'"
