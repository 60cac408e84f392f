#!/bin/bash
# Runs key_probe in an 80x25 tmux pane under each terminal type, sends key presses with
# tmux send-keys, and checks the codes that arrive, the screen (a box in code page 437
# characters), and that the terminal is given back in its normal modes with the cursor
# shown. One more run ends the probe with SIGTERM, one runs it in the C locale.
set -u
probe=$(readlink -f "$1")
# shellcheck source=../../support/tmux_lib.sh
. "$(dirname "$0")/../../support/tmux_lib.sh"

lines_in() { [ -f "$1" ] && [ "$(grep -c '^[0-9A-F]\{4\}$' "$1")" -ge "$2" ]; }

# Starts the probe in a new session.
start_probe() {  # session term lang
  local s=$1 term=$2 lang=$3
  start_in_pane "$s" "env TERM=$term LANG=$lang LC_ALL=$lang '$probe' '$work/keys.$s'"
  wait_until 10 screen_has "$s" "KEY PROBE READY" || {
    fail "probe did not start: $(cat "$work/keys.$s" 2>/dev/null)"
    t capture-pane -p -t "$s" | head -5
    return 1
  }
}

# key name for send-keys, and the code that must arrive
keys=(
  "F1 3B00" "F10 4400" "NPage 5100" "C-Left 7300" "M-c 2E00" "Escape 011B" "BTab 0F00"
  "a 1E61" "Z 2C5A" "Home 4700" "End 4F00" "Up 4800" "Down 5000" "Left 4B00" "Right 4D00"
  "F5 3F00" "PPage 4900" "C-Right 7400" "C-Home 7700" "C-End 7500" "C-PPage 8400"
  "C-NPage 7600" "IC 5200" "DC 5300" "BSpace 0E08" "C-h 0E08" "Enter 1C0D" "Tab 0F09"
  "C-c 2E03" "Escape 011B" "5 0635"
)

n=0
for term in xterm-256color tmux-256color screen-256color screen linux vt220; do
  label=$term
  n=$((n + 1))
  s="k$n"
  start_probe "$s" "$term" C.UTF-8 || continue
  expected=""
  count=0
  for entry in "${keys[@]}"; do
    name=${entry% *}
    code=${entry#* }
    t send-keys -t "$s" "$name"
    count=$((count + 1))
    wait_until 5 lines_in "$work/keys.$s" "$count" || {
      fail "no code after $name"
      break
    }
    got=$(grep '^[0-9A-F]\{4\}$' "$work/keys.$s" | sed -n "${count}p")
    [ "$got" = "$code" ] || fail "$name gave $got, expected $code"
  done
  screen=$(t capture-pane -p -t "$s")
  box_top="╔$(printf '═%.0s' $(seq 28))╗"
  grep -qF -- "$box_top" <<<"$screen" || fail "double box top missing"
  grep -qF -- "║ Double ░▒▓█ ►◄ end" <<<"$screen" || fail "box text missing"
  grep -qF -- "│ Single ☺☻♥" <<<"$screen" || fail "single box text missing"
  grep -qF -- "╚$(printf '═%.0s' $(seq 28))╝" <<<"$screen" || fail "double box bottom missing"
  grep -qF -- "LAST 0635 COUNT ${#keys[@]}" <<<"$screen" || fail "key line not shown"
  [ -n "$(grep -F 'MODE 3' "$work/keys.$s")" ] || [ "$term" = vt220 ] ||
    fail "not in colour mode: $(head -1 "$work/keys.$s")"
  [ "$term" != vt220 ] || grep -qF 'MODE 2' "$work/keys.$s" || fail "vt220 not monochrome"
  t send-keys -t "$s" C-q
  check_restored "$s"
  [ "$(cat "$work/$s.rc" 2>/dev/null)" = 0 ] || fail "exit code $(cat "$work/$s.rc" 2>/dev/null)"
  grep -qx DONE "$work/keys.$s" || fail "probe did not finish"
  [ $failures -eq 0 ] && echo "ok [$term]"
done

# SIGTERM during the key wait: the wait ends as interrupted, the terminal is restored.
label="SIGTERM"
s=term1
if start_probe "$s" xterm-256color C.UTF-8; then
  pid=$(sed -n 's/^MODE [0-9]* PID \([0-9]*\)$/\1/p' "$work/keys.$s")
  kill -TERM "$pid"
  check_restored "$s"
  grep -qx "END Interrupted" "$work/keys.$s" || fail "wait did not end as interrupted"
  [ "$(cat "$work/$s.rc" 2>/dev/null)" = 8 ] || fail "exit code $(cat "$work/$s.rc" 2>/dev/null)"
fi

# The C locale: box characters through the terminal's line drawing, keys as before.
label="LANG=C"
s=c1
if start_probe "$s" xterm-256color C; then
  t send-keys -t "$s" F10
  wait_until 5 lines_in "$work/keys.$s" 1 || fail "no code in the C locale"
  grep -qx 4400 "$work/keys.$s" || fail "F10 gave $(tail -1 "$work/keys.$s")"
  screen=$(t capture-pane -p -t "$s")
  # tmux keeps line drawing as the terminal's alternate characters (l q k), and Unicode
  # must not have been sent in this locale.
  grep -qF -- "l$(printf 'q%.0s' $(seq 28))k" <<<"$screen" ||
    fail "box not drawn in line drawing: $(sed -n 3p <<<"$screen")"
  grep -q '[╔═║]' <<<"$screen" && fail "Unicode sent in the C locale"
  t send-keys -t "$s" C-q
  check_restored "$s"
fi

# NO_COLOR: a monochrome display (video mode 2) on a colour terminal.
label="NO_COLOR"
s=nc1
start_in_pane "$s" "env NO_COLOR=1 TERM=xterm-256color LANG=C.UTF-8 '$probe' '$work/keys.$s'"
if wait_until 10 screen_has "$s" "KEY PROBE READY"; then
  grep -q '^MODE 2 ' "$work/keys.$s" || fail "not monochrome: $(head -1 "$work/keys.$s")"
  t send-keys -t "$s" C-q
  check_restored "$s"
else
  fail "probe did not start"
fi

# The mouse: reports sent into the pane as the terminal would send them, xterm's SGR form
# under xterm-256color and the older X10 form under tmux-256color. Presses of the left
# button and the wheel arrive as mouse events, releases and other buttons as nothing,
# never as keys; clicks at the small-window notice are dropped; reporting is on while the
# probe runs and off when it has ended.
hex() { printf '%s' "$1" | od -An -tx1 | tr -s ' \n' ' '; }
sgr() { hex $'\e'"[<$1;$2;$3$4"; }  # button column row M|m
x10() { printf '1b 5b 4d %x %x %x' $((32 + $1)) $((32 + $2)) $((32 + $3)); }
mouse_lines() { grep -c '^MOUSE ' "$1" 2>/dev/null; }
for form in sgr x10; do
  label="mouse ($form)"
  s=mouse_$form
  term=xterm-256color
  [ $form = x10 ] && term=tmux-256color
  start_probe "$s" $term C.UTF-8 || continue
  [ "$(t display -p -t "$s" '#{mouse_any_flag}')" = 1 ] || fail "reporting not switched on"
  if [ $form = sgr ]; then
    press() { sgr "$1" "$2" "$3" M; }
    release() { sgr "$1" "$2" "$3" m; }
  else
    press() { x10 "$1" "$2" "$3"; }
    release() { x10 3 "$2" "$3"; }
  fi
  expected=("MOUSE click 22 5" "MOUSE click 1 1" "MOUSE up 80 25" "MOUSE down 40 12")
  # shellcheck disable=SC2046 # the words of hex bytes
  {
    t send-keys -t "$s" -H $(press 0 22 5) $(release 0 22 5)
    wait_until 5 test "$(mouse_lines "$work/keys.$s")" = 1
    t send-keys -t "$s" -H $(press 2 9 9) $(release 2 9 9)  # the middle button: nothing
    t send-keys -t "$s" -H $(press 0 1 1)
    wait_until 5 test "$(mouse_lines "$work/keys.$s")" = 2
    t send-keys -t "$s" -H $(release 0 1 1)
    t send-keys -t "$s" -H $(press 64 80 25)
    wait_until 5 test "$(mouse_lines "$work/keys.$s")" = 3
    t send-keys -t "$s" -H $(press 65 40 12)
    wait_until 5 test "$(mouse_lines "$work/keys.$s")" = 4
    # At the small-window notice a click is dropped; the key after growing back arrives.
    t resize-window -t "$s" -x 70 -y 20
    wait_until 5 screen_has "$s" "Enlarge the window" || fail "no notice"
    t send-keys -t "$s" -H $(press 0 5 5) $(release 0 5 5)
    sleep 0.2
    t resize-window -t "$s" -x 80 -y 25
    wait_until 5 screen_has "$s" "KEY PROBE READY" || fail "not redrawn"
    t send-keys -t "$s" a
    wait_until 5 lines_in "$work/keys.$s" 1 || fail "no key after the notice"
  }
  got=$(grep -E '^(MOUSE|[0-9A-F]{4}$)' "$work/keys.$s")
  want=$(printf '%s\n' "${expected[@]}" 1E61)
  [ "$got" = "$want" ] || fail "got $(echo "$got" | tr '\n' ,) expected $(echo "$want" | tr '\n' ,)"
  t send-keys -t "$s" C-q
  check_restored "$s"
done

# DBDEF_NO_MOUSE=1: reporting is never switched on.
label="DBDEF_NO_MOUSE"
s=nomouse1
start_in_pane "$s" "env DBDEF_NO_MOUSE=1 TERM=xterm-256color LANG=C.UTF-8 '$probe' '$work/keys.$s'"
if wait_until 10 screen_has "$s" "KEY PROBE READY"; then
  [ "$(t display -p -t "$s" '#{mouse_any_flag}')" = 0 ] || fail "reporting switched on"
  t send-keys -t "$s" C-q
  check_restored "$s"
else
  fail "probe did not start"
fi

# A crash: the terminal is put back (mouse reporting off too) before the signal takes its
# course.
label="SIGSEGV"
s=crash1
if start_probe "$s" xterm-256color C.UTF-8; then
  t send-keys -t "$s" C-k
  check_restored "$s"
  rc=$(cat "$work/$s.rc" 2>/dev/null)
  [ -n "$rc" ] && [ "$rc" != 0 ] || fail "crash ended with exit code '$rc'"
fi

# Too small a terminal, and none at all: no display, and the reason says why.
label="70x20"
s=small1
t new-session -d -s "$s" -x 70 -y 20 "env TERM=xterm-256color '$probe' '$work/keys.$s'; sleep 120"
wait_until 10 test -s "$work/keys.$s" || fail "no answer"
grep -qF "INVALID terminal is 70x20; at least 80x25 is needed" "$work/keys.$s" ||
  fail "$(cat "$work/keys.$s")"
label="TERM=dumb"
s=dumb1
t new-session -d -s "$s" -x 80 -y 25 "env TERM=dumb '$probe' '$work/keys.$s'; sleep 120"
wait_until 10 test -s "$work/keys.$s" || fail "no answer"
grep -qF 'INVALID terminal type "dumb" cannot address the cursor' "$work/keys.$s" ||
  fail "$(cat "$work/keys.$s")"
label="no terminal"
setsid -w "$probe" "$work/keys.none" </dev/null >/dev/null 2>&1
grep -q "^INVALID no controlling terminal" "$work/keys.none" || fail "$(cat "$work/keys.none")"

# The plain-line console: the line shown with its escape bytes made harmless, one whole
# key read (F10: five bytes, none left over for the shell), modes restored.
label="line console"
s=line1
start_in_pane "$s" "env TERM=xterm-256color LANG=C.UTF-8 '$probe' --line '$work/keys.$s';\
 stty -icanon min 0 time 5; dd bs=64 count=1 of='$work/left.$s' 2>/dev/null; stty icanon min 1 time 0"
if wait_until 10 screen_has "$s" "press F10 to abort"; then
  screen_has "$s" " Line console ←[2J←]0;title" || fail "line not shown safely"
  t send-keys -t "$s" F10
  check_restored "$s"
  grep -qx 4400 "$work/keys.$s" || fail "F10 gave $(cat "$work/keys.$s")"
  [ -e "$work/left.$s" ] && [ ! -s "$work/left.$s" ] || fail "bytes left for the shell"
else
  fail "line console not shown: $(t capture-pane -p -t "$s" | head -3)"
fi
label="line console, no terminal"
setsid -w "$probe" --line "$work/keys.line0" </dev/null >/dev/null 2>"$work/err.line0"
grep -qx "END Gone" "$work/keys.line0" || fail "wait did not end at once: $(cat "$work/keys.line0")"
grep -qF " Line console ←[2J" "$work/err.line0" || fail "line not on stderr: $(cat "$work/err.line0")"

finish
