#!/usr/bin/env bash
# The whole pipeline through the harness, as a user runs it: tools/example.sh and
# tools/generate.sh on the bundled examples, dbdef driven by keys in an 80x25 tmux pane.
#
#   pipeline_test.sh SCENARIO
#
# Environment (set by CTest): DBTOOLS_ROOT (the checkout), DBTOOLS_BUILD_DIR (the build
# folder with scrscan and dbdef), SCRSCAN_WORD (the launcher word).
# Scenarios: define, abandon, small-terminal, fatal, scan-only.
set -euo pipefail
export LC_ALL=C.UTF-8 LANG=C.UTF-8

scenario=${1:?scenario}
root=${DBTOOLS_ROOT:?}
: "${DBTOOLS_BUILD_DIR:?}" "${SCRSCAN_WORD:?}"

# Blanks in every path the harness handles: the work directory, the include file, the
# application folder and the current directory.
# (The scan-only run needs no tmux.)
tmux_optional=1
# shellcheck source=../../support/tmux_lib.sh
. "$(dirname "$0")/../../support/tmux_lib.sh"
tmp="$work/e2e run"
# The harness keeps the last include file here, not in the checkout's example folder.
export DBTOOLS_LAST_INCLUDE="$work/last.inc"
mkdir -p "$tmp/work dir" "$tmp/out put"
export TMPDIR="$tmp/work dir"
log="$tmp/harness.log"
inc="$tmp/out put/orders.inc"

fail() {
  echo "FAIL ($scenario): $*" >&2
  if [ -f "$log" ]; then
    echo "--- harness output:" >&2
    cat -v "$log" >&2
  fi
  exit 1
}

# --- tmux ----------------------------------------------------------------------------

# Starts the harness command in a detached pane of COLSxROWS; its output goes to $log,
# followed by a line HARNESS_RC=<exit code>.
start_pane() {  # start_pane COLS ROWS COMMAND...
  local cols=$1 rows=$2
  shift 2
  require_tmux
  tmux_option default-terminal tmux-256color
  tmux_option remain-on-exit on
  cat >"$tmp/run.sh" <<'EOF'
#!/usr/bin/env bash
# The harness in the pane, with the terminal state before and after it kept beside the log.
log=$1
shift
stty -g >"$log.before"
"$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
stty -g >"$log.after" 2>/dev/null
echo "HARNESS_RC=$rc" >>"$log"
exec sleep 3600 # the pane stays alive for the checks; the server's end takes it down
EOF
  t new-session -d -s e2e -x "$cols" -y "$rows" -c "$tmp" -- bash "$tmp/run.sh" "$log" "$@"
}

screen_text() { t capture-pane -p -t e2e; }

wait_for() {  # wait_for TEXT [ROW [SECONDS]]: until TEXT shows on the pane (on ROW, 1-based)
  local text=$1 row=${2:-} seconds=${3:-10} i
  for ((i = 0; i < seconds * 20; i++)); do
    if [ -n "$row" ]; then
      screen_text | sed -n "${row}p" | grep -qF -- "$text" && return 0
    else
      screen_text | grep -qF -- "$text" && return 0
    fi
    sleep 0.05
  done
  echo "--- pane:" >&2
  screen_text >&2 || true
  fail "timed out waiting for \"$text\"${row:+ on row $row}"
}

keys() { t send-keys -t e2e "$@"; }
type_text() { t send-keys -t e2e -l "$1"; }

harness_rc() {  # waits for the harness to end and prints its exit code
  local i
  for ((i = 0; i < 600; i++)); do
    if grep -q '^HARNESS_RC=' "$log" 2>/dev/null; then
      local problems
      problems=$(terminal_given_back "$log" e2e) || fail "terminal not given back: $problems"
      sed -n 's/^HARNESS_RC=//p' "$log"
      return 0
    fi
    sleep 0.05
  done
  fail "the harness did not end"
}

expect_log() {  # expect_log TEXT...: each TEXT is a whole line of the harness output
  local line
  for line in "$@"; do
    grep -qxF -- "$line" "$log" || fail "harness output lacks the line \"$line\""
  done
}

expect_bytes() {  # expect_bytes FILE LINE...: FILE holds exactly the lines, each CR LF
  local file=$1
  shift
  [ -f "$file" ] || fail "no file $file"
  if ! cmp -s "$file" <(printf '%s\r\n' "$@"); then
    echo "--- $file:" >&2
    cat -v "$file" >&2
    fail "$file differs from the expected lines"
  fi
}

work_removed() {  # the harness removed the work directory it made
  local left
  left=$(find "$TMPDIR" -mindepth 1 -maxdepth 1 -name 'dbtools.*' | head -1)
  [ -z "$left" ] || fail "the work directory $left was left behind"
  grep -q "^Work directory: $TMPDIR/dbtools\..* (removed at the end of the run)$" "$log" ||
    fail "the harness named no work directory"
}
dbdef_not_started() {
  ! grep -qF "Running: dbdef" "$log" || fail "dbdef was started"
}

no_raw_control_bytes() {  # the harness output shows no control byte but line ends
  if LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$log"; then
    fail "the harness output holds raw control bytes"
  fi
}

# --- scenarios --------------------------------------------------------------------------
case $scenario in
  define)
    # The README's first command on the orders example, keyed through a whole definition.
    start_pane 80 25 env DBTOOLS_BUILD_DIR="$DBTOOLS_BUILD_DIR" SCRSCAN_WORD="$SCRSCAN_WORD" \
      "$root/tools/example.sh" orders "$inc"
    wait_for "Database Definition Screen" "" 300
    # The harness hands dbdef the caller's UTF-8 locale: row 2 is drawn in half blocks.
    wait_for "▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀" 2
    # Level 1: CUSTOMER, screen CUSTSCR, no search screen, two indexes.
    wait_for "Select level 1 database for this application:"
    keys Enter
    wait_for "Select the data entry screens for database CUSTOMER:"
    keys Right Right Enter
    wait_for "CUSTSCR" 12
    keys Enter
    wait_for "Select the search criteria screen for database CUSTOMER:"
    keys Enter
    wait_for "Create Index A: Select up to 10 index fields to sort database CUSTOMER:"
    keys Right Right Enter
    wait_for "CUSTNO" 18
    keys Enter
    wait_for "Enter string describing index file A:"
    type_text "Customers by number"
    keys Enter
    wait_for "Create Index B: Select up to 10 index fields to sort database CUSTOMER:"
    keys Right Right Right Enter
    wait_for "NAME" 20
    keys Right Right Right Enter
    wait_for "NAME+CITY" 20
    keys Enter
    wait_for "Enter string describing index file B:"
    type_text "Customers by name"
    keys Enter
    wait_for "Create Index C: Select up to 10 index fields to sort database CUSTOMER:"
    keys Enter
    wait_for "Press key to make selection"
    keys NPage
    # Level 2: ORDERS (the last database, taken without a menu), linked by CUSTNO.
    wait_for "Select the data entry screens for database ORDERS:"
    keys Right Right Right Enter
    wait_for "ORDSCR" 12
    keys Enter
    wait_for "Which field links database CUSTOMER with database ORDERS?"
    keys Enter
    wait_for "Select the search criteria screen for database ORDERS:"
    keys Right Right Right Enter
    wait_for "Create Index A: Select up to 10 index fields to sort database ORDERS:"
    keys Right Right Enter
    wait_for "STR(ORDNO,6,0)" 18
    keys Enter
    wait_for "Enter string describing index file A:"
    type_text "Orders by number"
    keys Enter
    wait_for "Create Index B: Select up to 10 index fields to sort database ORDERS:"
    keys Enter
    wait_for "Press key to make selection"
    keys F10
    rc=$(harness_rc)
    [ "$rc" = 0 ] || fail "harness exit code $rc, expected 0"
    expected=(
      "<<**>>"
      "<<SET dbf1scr1=CUSTSCR>>"
      "<<SET dbf1scrtot=1>>"
      "<<SET dbfname1=CUSTOMER>>"
      "<<SET dbf1ind1=CUSTNO>>"
      "<<SET dbf1ind1f1=CUSTNO>>"
      "<<SET dbf1ind1ft=1>>"
      "<<SET dbf1indsc1=Customers by number>>"
      "<<SET dbf1ind2=NAME+CITY>>"
      "<<SET dbf1ind2f1=NAME>>"
      "<<SET dbf1ind2f2=CITY>>"
      "<<SET dbf1ind2ft=2>>"
      "<<SET dbf1indsc2=Customers by name>>"
      "<<SET dbf1indtot=2>>"
      "<<SET dbf1lookup=>>"
      "<<**>>"
      "<<SET dbf2scr1=ORDSCR>>"
      "<<SET dbf2scrtot=1>>"
      "<<SET dbfname2=ORDERS>>"
      "<<SET dbf2ind1=CUSTNO+STR(ORDNO,6,0)>>"
      "<<SET dbf2ind1f1=ORDNO>>"
      "<<SET dbf2ind1ft=1>>"
      "<<SET dbf2indsc1=Orders by number>>"
      "<<SET dbf2indtot=1>>"
      "<<SET dbf2link=CUSTNO>>"
      "<<SET dbf2linkstr=CUSTNO>>"
      "<<SET dbf2lookup=ORDSRCH>>"
    )
    expect_bytes "$inc" "${expected[@]}"
    # The harness showed the scan, the run and the include file, escaped and readable.
    expect_log "Scan status 0: clean." "dbdef ended with exit code 0." \
      "Include file $inc (27 lines, each ending in CR LF):" \
      "    <<SET dbf2ind1=CUSTNO+STR(ORDNO,6,0)>>"
    # example.sh shows the selection file and the scan again once dbdef has ended,
    # before the include file.
    after=$(sed -n '/^dbdef ended with exit code/q;/^What the harness showed before the definition screen, again:$/,$p' "$log")
    grep -qxF 'Selection file (kte$$$$$.tmp):' <<<"$after" &&
      grep -qxF "Scan status 0: clean." <<<"$after" ||
      fail "example.sh did not show the selection file and the scan again after dbdef"
    no_raw_control_bytes
    # The include file given stays; the work directory goes.
    work_removed
    ;;

  abandon)
    # F10 in the first menu, F10 on the definition screen, Y: error 8 reaches the user.
    start_pane 80 25 env SCRSCAN="$DBTOOLS_BUILD_DIR/scrscan/scrscan" \
      DBDEF="$DBTOOLS_BUILD_DIR/dbdef/dbdef" SCRSCAN_WORD="$SCRSCAN_WORD" \
      "$root/tools/generate.sh" "$root/examples/orders" "$inc"
    wait_for "Select level 1 database for this application:"
    keys F10
    wait_for "Press key to make selection"
    keys F10
    wait_for "Database level 1 is not fully defined. Cannot generate. Exit anyway? (Y/N)" 25
    keys y
    rc=$(harness_rc)
    [ "$rc" = 8 ] || fail "harness exit code $rc, expected 8"
    expect_bytes "$inc" " Database definition aborted by user." "<<STOP>>"
    expect_log "dbdef ended with exit code 8." "    <<STOP>>" \
      "dbdef stopped with error 8: the definition was abandoned. The code generator stops at the <<STOP>> line." \
      "dbdef wrote on standard error:" "    dbdef: definition abandoned by the user"
    work_removed
    ;;

  small-terminal)
    # A pane one column too narrow: the harness says so and does not start dbdef.
    start_pane 79 25 env SCRSCAN="$DBTOOLS_BUILD_DIR/scrscan/scrscan" \
      DBDEF="$DBTOOLS_BUILD_DIR/dbdef/dbdef" SCRSCAN_WORD="$SCRSCAN_WORD" \
      "$root/tools/generate.sh" "$root/examples/orders" "$inc"
    rc=$(harness_rc)
    [ "$rc" = 12 ] || fail "harness exit code $rc, expected 12"
    expect_log "This terminal has 79 columns and 25 rows; dbdef needs at least 80 columns and 25 rows."
    dbdef_not_started
    [ ! -e "$inc" ] || fail "an include file was made"
    work_removed
    ;;

  fatal)
    # An application folder with blanks in its path; its first screen draws a warning for
    # a variable name holding an escape sequence, its second screen is not a screen
    # attribute file. The harness shows both messages escaped and stops before dbdef.
    app="$tmp/my app"
    cp -r "$root/examples/orders" "$app"
    sed -i 's/^NAME\r$/NAME\x1b[2J\r/' "$app/CUSTSCR.ATR"
    printf 'not a screen\r\n' >"$app/ORDSCR.ATR"
    rc=0
    (cd "$tmp" && DBTOOLS_BUILD_DIR="$DBTOOLS_BUILD_DIR" SCRSCAN_WORD="$SCRSCAN_WORD" \
      "$root/tools/generate.sh" "my app" >"$log" 2>&1 </dev/null) || rc=$?
    [ "$rc" = 11 ] || fail "harness exit code $rc, expected 11"
    expect_log "    < Warning > in screen CUSTSCR" "      Invalid variable name NAME^[[2J" \
      "    < Fatal error > in screen ORDSCR" "      Not a valid ORDSCR.ATR file." \
      "Scan status 2: a fatal error (above). dbdef is not started."
    no_raw_control_bytes
    dbdef_not_started
    work_removed
    ;;

  scan-only)
    # The larger example: twelve screens, three databases, one warning; scrscan only.
    rc=0
    (cd "$tmp" && SCRSCAN="$DBTOOLS_BUILD_DIR/scrscan/scrscan" SCRSCAN_WORD="$SCRSCAN_WORD" \
      "$root/tools/generate.sh" --scan-only "$root/examples/shop" >"$log" 2>&1 </dev/null) || rc=$?
    [ "$rc" = 0 ] || fail "harness exit code $rc, expected 0"
    expect_log "    < Warning > in screen SALELINE" "      Invalid variable name UNIT-PRICE" \
      "Scan status 1: warnings (above); the run goes on."
    # The database list file as shown, line by line, ending with the work directory.
    shown=$(sed -n '/^Database list file/,/^$/p' "$log" | sed -n '2,18p' | sed 's/^    //' | tr '\n' ' ')
    [ "$shown" = "3 CLIENT ARTICLE SALE 12 CLIMAIN CLICONT CLINOTE CLISRCH ARTMAIN ARTSIZE ARTSUPP ARTSRCH SALEHEAD SALELINE SALESRCH MAINMENU " ] ||
      fail "database list file shown as: $shown"
    # 12 screen records and 40 field records after the header.
    expect_log "Screen parameter file (ktp\$\$\$\$\$.tmp): $((122 * (1 + 12 + 40))) bytes, 53 records of 122 bytes"
    work_removed
    ;;

  *)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac
echo "ok ($scenario)"
