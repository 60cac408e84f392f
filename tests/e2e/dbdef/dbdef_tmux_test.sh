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
#   mouse-sgr       the worked example clicked through (items, the footer's F1, PgDn and
#                   F10 labels, a help page), xterm's SGR reports: the 27 lines, exit 0
#   mouse-x10       the same with the older X10 reports (TERM=tmux-256color)
#   mouse-ignored   clicks at the Y/N question and in the description editor do nothing
#   no-mouse        --no-mouse, then DBDEF_NO_MOUSE=1: reporting never switched on
#   frame-writes    under strace: the first screen and each change after a key leave in
#                   one write each (not a write per cursor movement); skipped without strace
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
term=xterm-256color
[ "$scenario" = mouse-x10 ] && term=tmux-256color
[ "$scenario" = no-mouse ] && from="--no-mouse $from"
launcher=
if [ "$scenario" = frame-writes ]; then
  command -v strace >/dev/null || { echo "strace is not installed: skipped"; exit 77; }
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  launcher="strace -qq -e trace=write -s 65536 -o $tmp/writes"
fi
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
  "env TERM=$term bash $tmp/run.sh $tmp/dbdef $launcher $dbdef $from $inc $work/dbdef.par"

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

# --- the mouse ---------------------------------------------------------------------------
# click COLUMN ROW: a press and a release of the left button, in the form of $term.
hex() { printf '%s' "$1" | od -An -tx1 | tr -s ' \n' ' '; }
click() {
  # shellcheck disable=SC2046 # the words of hex bytes
  if [ "$term" = tmux-256color ]; then
    t send-keys -t e2e -H 1b 5b 4d 20 $(printf '%x %x' $((32 + $1)) $((32 + $2))) \
      1b 5b 4d 23 $(printf '%x %x' $((32 + $1)) $((32 + $2)))
  else
    t send-keys -t e2e -H $(hex $'\e'"[<0;$1;$2M") $(hex $'\e'"[<0;$1;$2m")
  fi
}
# The menu's items on rows 5..7: "NAME COLUMN ROW" each, "*" before the one under the bar.
menu_items() {
  t capture-pane -p -e -t e2e | sed -n 5,7p | python3 -c '
import re, sys
for row, line in enumerate(sys.stdin, start=5):
    col, bar = 1, False
    for part in re.split(r"(\x1b\[[0-9;]*m)", line.rstrip("\n")):
        if part.startswith("\x1b["):
            codes = part[2:-1].split(";")
            if "47" in codes: bar = True
            elif "49" in codes or any(c.startswith("4") and len(c) == 2 for c in codes): bar = False
            continue
        for m in re.finditer(r"\S+", part):
            if m.group() != "\u2502":
                print(("*" if bar else "") + m.group(), col + m.start(), row)
        col += len(part)
'
}
# choose NAME: clicks the item; a second click when the first only moved the bar there.
choose() {
  local name=$1 entry col row i
  entry=$(menu_items | grep -E "^\*?$(printf '%s' "$name" | sed 's/[][\.*^$]/\\&/g') " | head -1)
  [ -n "$entry" ] || fail "no item $name in the menu"
  read -r _ col row <<<"$entry"
  if [ "${entry:0:1}" != "*" ]; then
    click "$col" "$row"
    for ((i = 0; i < 100; i++)); do
      menu_items | grep -qE "^\*$(printf '%s' "$name" | sed 's/[][\.*^$]/\\&/g') " && break
      sleep 0.05
    done
    [ $i -lt 100 ] || fail "the bar did not move to $name"
  fi
  click "$col" "$row"
}
# The item under the bar chosen with a click.
choose_bar() {
  local entry
  entry=$(menu_items | grep '^\*' | head -1)
  [ -n "$entry" ] || fail "no bar in the menu"
  choose "${entry%% *}"
}
mouse_level1() {
  wait_for "Select level 1 database for this application:" 3
  # F1=Help on the footer shows the step's page; a click takes it away.
  click 5 24
  wait_for "STEP 1. Select the database hierarchy." 4
  click 40 12
  wait_for "Select level 1 database for this application:" 3
  choose CUSTOMER
  wait_for "Select the data entry screens for database CUSTOMER:" 3
  choose CUSTSCR
  wait_for "CUSTSCR" 12
  choose "<Exit>"
  wait_for "Select the search criteria screen for database CUSTOMER:" 3
  choose_bar
  wait_for "Create Index A: Select up to 10 index fields to sort database CUSTOMER:" 3
  choose CUSTNO
  wait_for "CUSTNO" 18
  choose_bar
  wait_for "Enter string describing index file A:" 3
  type_text "Customers by number"
  keys Enter
  wait_for "Create Index B:" 3
  choose NAME
  wait_for "NAME" 20
  choose CITY
  wait_for "NAME+CITY" 20
  choose_bar
  wait_for "Enter string describing index file B:" 3
  type_text "Customers by name"
  keys Enter
  wait_for "Create Index C:" 3
  choose_bar
  wait_for "Press key to make selection" 6
}
mouse_level2() {
  wait_for "Select the data entry screens for database ORDERS:" 3
  wait_for "Database level 2: ORDERS" 11
  choose ORDSCR
  wait_for "ORDSCR" 12
  choose_bar
  wait_for "Which field links database CUSTOMER with database ORDERS?" 3
  choose_bar
  wait_for "Select the search criteria screen for database ORDERS:" 3
  choose ORDSRCH
  wait_for "Create Index A: Select up to 10 index fields to sort database ORDERS:" 3
  choose ORDNO
  wait_for "STR(ORDNO,6,0)" 18
  choose_bar
  wait_for "Enter string describing index file A:" 3
  type_text "Orders by number"
  keys Enter
  wait_for "Create Index B:" 3
  choose_bar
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

abandon_in_first_menu() {  # F10 twice and Y from the first menu: error 8's two lines
  keys F10
  wait_for "Press key to make selection" 6
  keys F10
  wait_for "Exit anyway? (Y/N)" 25
  keys Y
  aborted_2 >"$tmp/expected"
  check_end 8 "$tmp/expected"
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
  mouse-sgr | mouse-x10)
    wait_for "Select level 1 database for this application:" 3
    [ "$(t display -p -t e2e '#{mouse_any_flag}')" = 1 ] || fail "mouse reporting is off"
    mouse_level1
    # F1=Help on the definition screen: page 7; a click takes it away. Then PgDn=next level.
    click 8 24
    wait_for "STEP 7. Use one of the following keys:" 4
    click 70 20
    wait_for "Press key to make selection" 6
    click 70 24
    mouse_level2
    click 33 24
    expected_27 >"$tmp/expected"
    check_end 0 "$tmp/expected"
    ;;
  mouse-ignored)
    wait_for "Select level 1 database for this application:" 3
    keys Enter Right Right Enter Enter Enter Right Right Enter Enter
    wait_for "Enter string describing index file A:" 3
    type_text "Cust"
    # Clicks and the wheel in the description editor: nothing typed, nothing moved.
    click 5 24
    click 30 5
    click 33 24
    # shellcheck disable=SC2046 # the words of hex bytes
    t send-keys -t e2e -H $(hex $'\e[<65;30;5M')
    type_text "omers by number"
    keys Enter
    wait_for "Create Index B:" 3
    keys Enter
    wait_for "Press key to make selection" 6
    screen | sed -n 17p | grep -qF "Index A:  Customers by number " || fail "the description changed"
    keys F10
    wait_for "Database level 2 is not fully defined. Cannot generate. Exit anyway? (Y/N)" 25
    # At the question neither clicks (on its Y, on F10=Exit, on F1=Help) nor the wheel
    # answer it.
    click 73 25
    click 33 24
    click 5 24
    # shellcheck disable=SC2046 # the words of hex bytes
    t send-keys -t e2e -H $(hex $'\e[<64;40;25M')
    sleep 0.3
    screen | grep -qF "STEP" && fail "a click showed a help page at the question"
    screen | sed -n 25p | grep -qF "Exit anyway? (Y/N)" || fail "a click answered the question"
    keys Y
    aborted_2 >"$tmp/expected"
    check_end 8 "$tmp/expected"
    ;;
  no-mouse)
    wait_for "Select level 1 database for this application:" 3
    [ "$(t display -p -t e2e '#{mouse_any_flag}')" = 0 ] || fail "--no-mouse: reporting is on"
    abandon_in_first_menu
    # The environment variable, for the program generator's fixed two arguments.
    rm -f "$tmp/dbdef.rc" "$tmp/dbdef.after"
    t kill-session -t e2e
    printf '%s\r\n' 3 "$work/app\\" CUSTSCR ORDSCR ORDSRCH >"$work/kte\$\$\$\$\$.tmp"
    (cd "$work" && "$scrscan" GEN "$work\\") || fail "scrscan failed"
    t new-session -d -s e2e -x 80 -y 25 -c "$work" \
      "env TERM=$term DBDEF_NO_MOUSE=1 bash $tmp/run.sh $tmp/dbdef $dbdef $inc $work/dbdef.par"
    wait_for "Select level 1 database for this application:" 3
    [ "$(t display -p -t e2e '#{mouse_any_flag}')" = 0 ] || fail "DBDEF_NO_MOUSE=1: reporting is on"
    abandon_in_first_menu
    ;;
  frame-writes)
    # The terminal's writes from the one that starts the first screen on.
    title() { grep -m 1 'Database Definition Screen' "$tmp/writes"; }
    after_title() {
      local fd
      fd=$(title | sed 's/^write(\([0-9]*\),.*/\1/')
      awk '/Database Definition Screen/ { seen = 1; next } seen' "$tmp/writes" | grep "^write($fd, "
    }
    wait_for "Select level 1 database for this application:" 3
    # The bar to the second database; F10's notice after it shows that the move was drawn.
    keys Right
    abandon_in_first_menu
    title | grep -qF '=Exit' || fail "the first screen is split over writes"
    after_title | head -n 1 | grep -F ' CUSTOMER ' | grep -qF ' ORDERS ' ||
      fail "the bar's move is split over writes: $(after_title | head -n 3)"
    ;;
  *)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac
echo "PASS ($scenario)"
