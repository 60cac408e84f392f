#!/bin/bash
# Runs the kit's pick list (40 items in 3 rows of 4) in an 80x25 tmux pane under each
# terminal type: checks the frame and items in code page 437 box characters, help page 7
# laid over rows 3 to 18 on F1 and the screen exactly as before after a key, the bar
# moves and the chosen item, and the terminal given back afterwards.
set -u
demo=$(readlink -f "$1")
# shellcheck source=../../support/tmux_lib.sh
. "$(dirname "$0")/../../support/tmux_lib.sh"

repeat() { printf "%.0s$1" $(seq "$2"); }
row() { sed -n "${2}p" <<<"$1"; }

help_top="╔$(repeat ═ 78)╗"
help_title="║ STEP 7. Use one of the following keys:$(repeat ' ' 39)║"
help_last="║   at least one Data Entry screen and at least one Index per database level   ║"
help_bottom="╚$(repeat ═ 26) Press any key to continue $(repeat ═ 25)╝"

n=0
for term in xterm-256color tmux-256color screen-256color screen linux vt220; do
  label=$term
  n=$((n + 1))
  s="p$n"
  start_in_pane "$s" "env TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 '$demo' --result '$work/result.$s'"
  wait_until 10 screen_has "$s" "DATABASE12" || {
    fail "pick list not shown"
    continue
  }
  before=$(t capture-pane -p -t "$s")
  [ "$(row "$before" 3)" = " Select the top level database" ] || fail "title: $(row "$before" 3)"
  [[ $(row "$before" 4) == "╒$(repeat ═ 76)╕" ]] || fail "frame top: $(row "$before" 4)"
  [[ $(row "$before" 5) == "│ DATABASE01 "*"DATABASE04"*"│" ]] || fail "row 1: $(row "$before" 5)"
  [[ $(row "$before" 7) == "│ DATABASE09 "*"DATABASE12"*"│" ]] || fail "row 3: $(row "$before" 7)"
  [[ $(row "$before" 8) == "╘"*" Use arrows and press ◄┘ to continue "*"╛" ]] ||
    fail "footer: $(row "$before" 8)"

  t send-keys -t "$s" F1
  wait_until 5 screen_has "$s" "STEP 7." || fail "help page 7 not shown"
  help=$(t capture-pane -p -t "$s")
  [ "$(row "$help" 3)" = "$help_top" ] || fail "help row 3: $(row "$help" 3)"
  [ "$(row "$help" 4)" = "$help_title" ] || fail "help row 4: $(row "$help" 4)"
  [ "$(row "$help" 17)" = "$help_last" ] || fail "help row 17: $(row "$help" 17)"
  [ "$(row "$help" 18)" = "$help_bottom" ] || fail "help row 18: $(row "$help" 18)"
  for r in 1 2 19 20 21 22 23 24 25; do
    [ "$(row "$help" $r)" = "$(row "$before" $r)" ] || fail "help touched row $r"
  done

  t send-keys -t "$s" x
  wait_until 5 screen_lacks "$s" "STEP 7." || fail "help page 7 not removed"
  after=$(t capture-pane -p -t "$s")
  [ "$after" = "$before" ] || fail "screen not as before the help page"

  if [ "$term" = screen ]; then
    t send-keys -t "$s" F10
    want=ABORTED
  else
    t send-keys -t "$s" Right
    t send-keys -t "$s" Down
    t send-keys -t "$s" Enter
    want=DATABASE06
  fi
  check_restored "$s"
  [ "$(cat "$work/result.$s" 2>/dev/null)" = "$want" ] ||
    fail "result $(cat "$work/result.$s" 2>/dev/null), expected $want"
  [ "$(cat "$work/$s.rc" 2>/dev/null)" = 0 ] || fail "exit code $(cat "$work/$s.rc" 2>/dev/null)"
  [ $failures -eq 0 ] && echo "ok [$term]"
done
finish
