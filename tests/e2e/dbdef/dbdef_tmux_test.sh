#!/usr/bin/env bash
# dbdef in a real terminal: an 80x25 tmux pane, keys sent as a user presses them, on work
# files that the real scrscan made from the bundled orders screens.
#
#   dbdef_tmux_test.sh SCRSCAN DBDEF ATRDIR SCENARIO
#
# Scenarios:
#   worked-example  both levels keyed in, PgDn between them, F10: the 27 lines, exit 0
#   f10-no          level 1 keyed in, F10, N: level 2's steps run; then F10: the 27 lines
#   f10-yes         F10 in the first menu, F10, Y: error 8
#   signal          SIGTERM while dbdef waits for a key: error 8, the terminal given back
#   from-f10        --from the 27 lines: the definition screen at once, F10 writes them again
#   from-changed    --from a file whose level 2 search screen is gone: row 25 says so, level
#                   2's steps run at once with the answers found preselected; F10 writes the
#                   27 lines, and standard error tells the answer not taken
#   alt-digits      the worked example with a lone Esc ending a description and Alt-0 (as
#                   tmux sends M-0) for F10: the 27 lines, exit 0
#   alt-f10-yes     Esc then 0 (Alt-0) in the first menu, M-0, Y: error 8
set -euo pipefail
export LC_ALL=C.UTF-8 LANG=C.UTF-8

scrscan=${1:?scrscan} dbdef=${2:?dbdef} atrdir=${3:?atr dir} scenario=${4:?scenario}
# shellcheck source=../../support/tmux_lib.sh
. "$(dirname "$0")/../../support/tmux_lib.sh"
# shellcheck source=../../support/worked_example.sh
. "$(dirname "$0")/../../support/worked_example.sh"
tmp=$work

fail() {
  echo "FAIL ($scenario): $*" >&2
  echo "--- pane:" >&2
  t capture-pane -p -t e2e >&2 2>/dev/null || true
  exit 1
}

# --- work files from the real scrscan ---------------------------------------------------
work=$tmp/work
mkdir -p "$work/app"
cp "$atrdir"/CUSTSCR.ATR "$atrdir"/ORDSCR.ATR "$atrdir"/ORDSRCH.ATR "$work/app/"
printf '%s\r\n' 3 "$work/app\\" CUSTSCR ORDSCR ORDSRCH >"$work/kte\$\$\$\$\$.tmp"
(cd "$work" && "$scrscan" GEN "$work\\") || fail "scrscan failed"
[ -f "$work/qwd\$\$\$\$\$.tmp" ] || fail "scrscan wrote no database list file"
printf '%s\r\n' "$work\\" >"$work/dbdef.par"
inc=$work/out.inc
# The earlier include file of the --from scenarios: the worked example, or it with level
# 2's search criteria screen named OLDSRCH.
from=
case $scenario in
  from-*)
    from="--from $work/prev.inc"
    if [ "$scenario" = from-changed ]; then
      expected_27 | sed 's/^<<SET dbf2lookup=ORDSRCH>>/<<SET dbf2lookup=OLDSRCH>>/' >"$work/prev.inc"
    else
      expected_27 >"$work/prev.inc"
    fi
    ;;
esac

# --- tmux --------------------------------------------------------------------------------
tmux_option escape-time 0
tmux_option remain-on-exit on
cat >"$tmp/run.sh" <<'SCRIPT'
#!/usr/bin/env bash
# Runs dbdef in the pane; its exit code and the terminal state before and after it go
# into files.
echo $$ >"$1.pid"
stty -g >"$1.before"
"${@:2}"
rc=$?
stty -g >"$1.after" 2>/dev/null
stty -a >"$1.stty" 2>&1 || true
echo "$rc" >"$1.rc"
exec sleep 3600 # the pane stays alive for the checks; the server's end takes it down
SCRIPT
t new-session -d -s e2e -x 80 -y 25 -c "$work" \
  "env TERM=xterm-256color bash $tmp/run.sh $tmp/dbdef $dbdef $from $inc $work/dbdef.par"

screen() { t capture-pane -p -t e2e; }
wait_for() {  # wait_for TEXT [ROW]: until TEXT shows (on ROW, 1-based), at most 10 s
  local text=$1 row=${2:-} i
  for ((i = 0; i < 200; i++)); do
    if [ -n "$row" ]; then
      screen | sed -n "${row}p" | grep -qF -- "$text" && return 0
    else
      screen | grep -qF -- "$text" && return 0
    fi
    sleep 0.05
  done
  fail "timed out waiting for \"$text\"${row:+ on row $row}"
}
keys() { t send-keys -t e2e "$@"; }
type_text() { t send-keys -t e2e -l "$1"; }
wait_exit() {
  local i
  for ((i = 0; i < 200; i++)); do
    [ -f "$tmp/dbdef.rc" ] && { cat "$tmp/dbdef.rc"; return 0; }
    sleep 0.05
  done
  fail "dbdef did not end"
}

# Each answer waits for its question's title row (row 3) first. $1: the key that ends
# the first index description (Enter unless given).
level1() {
  local done_key=${1:-Enter}
  wait_for "Select level 1 database for this application:" 3
  keys Enter
  wait_for "Select the data entry screens for database CUSTOMER:" 3
  keys Right Right Enter
  wait_for "CUSTSCR" 12
  keys Enter
  wait_for "Select the search criteria screen for database CUSTOMER:" 3
  keys Enter
  wait_for "Create Index A: Select up to 10 index fields to sort database CUSTOMER:" 3
  keys Right Right Enter
  wait_for "CUSTNO" 18
  keys Enter
  wait_for "Enter string describing index file A:" 3
  type_text "Customers by number"
  keys "$done_key"
  wait_for "Create Index B:" 3
  keys Right Right Right Enter
  wait_for "NAME" 20
  keys Right Right Right Enter
  wait_for "NAME+CITY" 20
  keys Enter
  wait_for "Enter string describing index file B:" 3
  type_text "Customers by name"
  keys Enter
  wait_for "Create Index C:" 3
  keys Enter
  wait_for "Press key to make selection" 6
}
level2() {
  wait_for "Select the data entry screens for database ORDERS:" 3
  wait_for "Database level 2: ORDERS" 11
  keys Right Right Right Enter
  wait_for "ORDSCR" 12
  keys Enter
  wait_for "Which field links database CUSTOMER with database ORDERS?" 3
  keys Enter
  wait_for "Select the search criteria screen for database ORDERS:" 3
  keys Right Right Right Enter
  wait_for "Create Index A: Select up to 10 index fields to sort database ORDERS:" 3
  keys Right Right Enter
  wait_for "STR(ORDNO,6,0)" 18
  keys Enter
  wait_for "Enter string describing index file A:" 3
  type_text "Orders by number"
  keys Enter
  wait_for "Create Index B:" 3
  keys Enter
  wait_for "Press key to make selection" 6
}

aborted_2() { printf '%s\r\n' ' Database definition aborted by user.' '<<STOP>>'; }

check_end() {  # check_end CODE EXPECTED-FILE
  local rc
  rc=$(wait_exit)
  [ "$rc" = "$1" ] || fail "exit code $rc, expected $1"
  cmp "$inc" "$2" || { cat -A "$inc" >&2; fail "include file differs"; }
  [ ! -e "$work/qwd\$\$\$\$\$.tmp" ] || fail "the database list file is still there"
  [ -f "$work/dbdef.par" ] || fail "the parameter file was deleted"
  # The terminal is back as dbdef found it, for the shell.
  local problems
  problems=$(terminal_given_back "$tmp/dbdef" e2e) || fail "$problems"
}

case $scenario in
  worked-example)
    level1
    keys PgDn
    level2
    keys F10
    expected_27 >"$tmp/expected"
    check_end 0 "$tmp/expected"
    ;;
  f10-no)
    level1
    keys F10
    wait_for "Database level 2 is not fully defined. Cannot generate. Exit anyway? (Y/N)" 25
    keys x
    sleep 0.2
    screen | sed -n 3p | grep -q "Select" && fail "a key other than Y or N answered"
    keys n
    level2
    keys F10
    expected_27 >"$tmp/expected"
    check_end 0 "$tmp/expected"
    ;;
  f10-yes)
    wait_for "Select level 1 database for this application:" 3
    keys F10
    wait_for "Press key to make selection" 6
    keys F10
    wait_for "Database level 1 is not fully defined. Cannot generate. Exit anyway? (Y/N)" 25
    keys Y
    aborted_2 >"$tmp/expected"
    check_end 8 "$tmp/expected"
    # Said on standard error after the terminal is given back, so it stays on the shell's
    # screen (the pane's end may have scrolled it into the history).
    t capture-pane -p -S - -t e2e | grep -qF "dbdef: definition abandoned by the user" ||
      fail "no line on standard error after the terminal was given back"
    ;;
  alt-digits)
    level1 Escape
    keys PgDn
    level2
    keys M-0
    expected_27 >"$tmp/expected"
    check_end 0 "$tmp/expected"
    ;;
  alt-f10-yes)
    wait_for "Select level 1 database for this application:" 3
    keys Escape 0
    wait_for "Press key to make selection" 6
    keys M-0
    wait_for "Database level 1 is not fully defined. Cannot generate. Exit anyway? (Y/N)" 25
    keys Y
    aborted_2 >"$tmp/expected"
    check_end 8 "$tmp/expected"
    ;;
  signal)
    wait_for "Select level 1 database for this application:" 3
    pid=$(pgrep -P "$(cat "$tmp/dbdef.pid")" -x dbdef) || fail "dbdef not found"
    kill -TERM "$pid"
    aborted_2 >"$tmp/expected"
    check_end 8 "$tmp/expected"
    ;;
  from-f10)
    wait_for "Press key to make selection" 6
    wait_for "Database level 1: CUSTOMER" 11
    wait_for "Customers by number" 17
    keys F10
    check_end 0 "$work/prev.inc"
    ;;
  from-changed)
    wait_for 'level 2: search criteria screen "OLDSRCH" no longer exists' 25
    # Level 2's questions run at once, each answer found preselected: Enter takes it.
    wait_for "Select the data entry screens for database ORDERS:" 3
    keys Enter
    wait_for "ORDSCR" 12
    keys Enter
    wait_for "Which field links database CUSTOMER with database ORDERS?" 3
    keys Enter
    wait_for "Select the search criteria screen for database ORDERS:" 3
    keys Right Right Right Enter
    wait_for "Create Index A: Select up to 10 index fields to sort database ORDERS:" 3
    keys Enter
    wait_for "STR(ORDNO,6,0)" 18
    keys Enter
    wait_for "Enter string describing index file A:" 3
    keys Enter
    wait_for "Create Index B: Select up to 10 index fields to sort database ORDERS:" 3
    keys Enter
    wait_for "Press key to make selection" 6
    keys F10
    expected_27 >"$tmp/expected"
    check_end 0 "$tmp/expected"
    # The whole account, once the terminal is the shell's again.
    t capture-pane -p -J -t e2e | grep -qF "prev.inc line 27: not taken: level 2: search criteria screen \"OLDSRCH\" no longer exists" ||
      fail "no line for the missing answer: $(screen)"
    t capture-pane -p -J -t e2e | grep -qF "prev.inc: level 2 (ORDERS): not kept whole" ||
      fail "no word of level 2: $(screen)"
    ;;
  *)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac
echo "PASS ($scenario)"
