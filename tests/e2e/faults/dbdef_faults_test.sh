#!/usr/bin/env bash
# dbdef in an 80x25 tmux pane while things go wrong around it: signals, the terminal
# closed under it, a resize to 40x10 and back, names that hold terminal commands, an
# include file on a full disk, damaged screen parameter files.
#
#   dbdef_faults_test.sh SCRSCAN DBDEF ATRDIR SCENARIO
#
# After each run the shell in the pane records the terminal's modes (stty), and reads for
# a second to catch any byte of a key dbdef left unread.
#
# Scenarios:
#   sigterm sighup sigint  the signal while an F10 dbdef has not read yet waits in the
#                          terminal: error 8, the terminal as it was, nothing left to read
#   hangup                 the pane killed under dbdef: error 8, files as after error 8
#   resize                 40x10, 60x30 and back: a notice names the size needed, keys at
#                          it are dropped, the screen is drawn again in full, the run goes on
#   small-sigterm          SIGTERM while the pane is 40x10: error 8, the terminal given back
#   control-names          names with escape sequences and control bytes show as glyphs;
#                          the terminal's title, modes and screen are untouched
#   dev-full               the include file on /dev/full: error 6 on the screen, a key
#   dev-full-sigterm       ends its wait, or a signal does; the exit code stays 6
#   ktp-odd                field records of unknown databases and a torn last record: the
#                          fields of the database are offered, the rest is passed over
#   ktp-short              a screen parameter file that ends after its header: error 5
#   error4-key             one argument: error 4 on the screen, ended by a key, or by
#   error4-sigterm         a signal; nothing of the key left over
set -euo pipefail
export LC_ALL=C.UTF-8 LANG=C.UTF-8

scrscan=${1:?scrscan} dbdef=${2:?dbdef} atrdir=${3:?atr dir} scenario=${4:?scenario}
# shellcheck source=../../support/tmux_lib.sh
. "$(dirname "$0")/../../support/tmux_lib.sh"
tmp=$work

screen() { t capture-pane -p -t e2e 2>/dev/null; }
fail() {
  echo "FAIL ($scenario): $*" >&2
  echo "--- pane:" >&2
  screen >&2 || true
  exit 1
}

# Polls for up to $limit seconds (generous: a loaded machine, sanitizer builds).
limit=60
wait_for() {  # wait_for TEXT [ROW]: until TEXT shows (on ROW, 1-based)
  local text=$1 row=${2:-} i
  for ((i = 0; i < limit * 20; i++)); do
    if [ -n "$row" ]; then
      screen | sed -n "${row}p" | grep -qF -- "$text" && return 0
    else
      screen | grep -qF -- "$text" && return 0
    fi
    sleep 0.05
  done
  fail "timed out waiting for \"$text\"${row:+ on row $row}"
}
wait_for_text() {  # wait_for_text TEXT: until TEXT shows, also when it wraps at column 80
  local i
  for ((i = 0; i < limit * 20; i++)); do
    screen | tr -d '\n' | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "timed out waiting for \"$1\""
}
keys() { t send-keys -t e2e "$@"; }

# --- work files from the real scrscan ---------------------------------------------------
work=$tmp/work
list="$work/qwd\$\$\$\$\$.tmp"
ktp="$work/ktp\$\$\$\$\$.tmp"
par=$work/dbdef.par
make_work() {  # make_work SCREEN...: scrscan over these screens of ATRDIR
  mkdir -p "$work/app"
  local s
  for s in "$@"; do cp "$atrdir/$s.ATR" "$work/app/"; done
  printf '%s\r\n' "$#" "$work/app\\" "$@" >"$work/kte\$\$\$\$\$.tmp"
  (cd "$work" && "$scrscan" GEN "$work\\") || fail "scrscan failed"
  [ -f "$list" ] || fail "scrscan wrote no database list file"
  printf '%s\r\n' "$work\\" >"$par"
}

# --- the pane ----------------------------------------------------------------------------
# The shell in the pane notes the terminal's modes before and after dbdef, dbdef's exit
# code, and whatever it can read in the second after dbdef ended. It ignores SIGHUP, so
# that it outlives a closed terminal long enough to note the exit code; dbdef catches
# SIGHUP itself.
tmux_option escape-time 0
tmux_option remain-on-exit on
cat >"$tmp/run.sh" <<'SCRIPT'
#!/usr/bin/env bash
trap '' HUP
st=$1
shift
stty -g >"$st.before"
echo $$ >"$st.pid"
"$@"
rc=$?
stty -g >"$st.after" 2>/dev/null
stty -a >"$st.stty" 2>&1
IFS= read -r -s -t 1 -n 64 -d '' stray
printf '%s' "$stray" >"$st.stray"
printf 'dbdef ended with %s\n' "$rc"
echo "$rc" >"$st.rc"
exec sleep 3600 # the pane stays alive for the checks; the server's end takes it down
SCRIPT
start_dbdef() {  # start_dbdef ARG...: dbdef with these arguments (paths without blanks)
  t new-session -d -s e2e -x 80 -y 25 -c "$work" \
    "env TERM=tmux-256color bash $tmp/run.sh $tmp/dbdef $dbdef $*"
}
dbdef_pid() {
  local i pid
  for ((i = 0; i < limit * 20; i++)); do
    # The pane's shell has one child, dbdef (by any name: a launcher may have run it).
    if [ -f "$tmp/dbdef.pid" ] && pid=$(pgrep -P "$(cat "$tmp/dbdef.pid")"); then
      echo "$pid"
      return 0
    fi
    sleep 0.05
  done
  fail "dbdef not found"
}
wait_exit() {
  local i
  for ((i = 0; i < limit * 20; i++)); do
    [ -f "$tmp/dbdef.rc" ] && { cat "$tmp/dbdef.rc"; return 0; }
    sleep 0.05
  done
  fail "dbdef did not end"
}
# unread_bytes_are OP N FAILURE: until the bytes waiting unread on the pane's terminal
# compare to N as OP says (a Python comparison), at most the time limit.
unread_bytes_are() {
  local tty i
  tty=$(t display -p -t e2e '#{pane_tty}')
  if ! command -v python3 >/dev/null; then
    sleep 1
    return 0
  fi
  for ((i = 0; i < limit * 20; i++)); do
    python3 -c 'import fcntl, os, struct, sys, termios
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
n = struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]
ok = {">=": n >= int(sys.argv[3]), "==": n == int(sys.argv[3])}[sys.argv[2]]
sys.exit(0 if ok else 1)' "$tty" "$1" "$2" && return 0
    sleep 0.05
  done
  fail "$3"
}
wait_input() { unread_bytes_are ">=" "$1" "the key did not reach the terminal"; }  # N bytes wait
wait_taken() { unread_bytes_are "==" 0 "the keys were not read"; }  # dbdef read every byte
pane_state() {  # the terminal state that a stray control sequence would change
  t display -p -t e2e '#{pane_title}|#{cursor_flag}|#{insert_flag}|#{keypad_cursor_flag}|#{keypad_flag}|#{origin_flag}|#{wrap_flag}|#{mouse_any_flag}|#{alternate_on}'
}

# The end of an abandoned run: exit code, include file, remaining files, terminal.
check_error_end() {  # check_error_end CODE INCLUDE-LINE...
  local code=$1 rc
  shift
  rc=$(wait_exit)
  [ "$rc" = "$code" ] || fail "exit code $rc, expected $code"
  cmp -s "$inc" <(printf '%s\r\n' "$@") || { cat -A "$inc" >&2; fail "include file differs"; }
  [ ! -e "$list" ] || fail "the database list file is still there"
  [ -f "$par" ] || fail "the parameter file was deleted"
  [ -f "$ktp" ] || fail "the screen parameter file was deleted"
  check_terminal
}
check_terminal() {
  local problems flag
  problems=$(terminal_given_back "$tmp/dbdef" e2e) || fail "$problems"
  for flag in icanon echo isig icrnl opost; do
    grep -qE -- "(^| )$flag( |$)" "$tmp/dbdef.stty" || fail "$flag not restored: $(cat "$tmp/dbdef.stty")"
  done
  [ ! -s "$tmp/dbdef.stray" ] || fail "bytes left for the shell: $(od -c "$tmp/dbdef.stray")"
}
check_screen_back() {  # the shell's own screen, cursor shown, no definition screen left
  wait_for "dbdef ended with"
  local state
  state=$(pane_state)
  [ "${state##*|}" = 0 ] || fail "still on the alternate screen: $state"
  [ "$(echo "$state" | cut -d'|' -f2)" = 1 ] || fail "the cursor is hidden: $state"
  ! screen | grep -qF "Database Definition Screen" || fail "the definition screen is left behind"
}

inc=$work/out.inc
aborted=(" Database definition aborted by user." "<<STOP>>")

case $scenario in
  sigterm | sighup | sigint)
    make_work CUSTSCR ORDSCR ORDSRCH
    start_dbdef "$inc" "$par"
    wait_for "Select level 1 database for this application:" 3
    pid=$(dbdef_pid)
    # The key reaches the terminal while dbdef is stopped, so it is still unread when the
    # signal comes.
    kill -STOP "$pid"
    keys F10
    wait_input 5
    kill "-${scenario#sig}" "$pid"
    kill -CONT "$pid"
    check_error_end 8 "${aborted[@]}"
    check_screen_back
    # Told on standard error once the terminal is the shell's again.
    wait_for "dbdef: definition abandoned: ${scenario^^} received"
    ;;

  hangup)
    make_work CUSTSCR ORDSCR ORDSRCH
    start_dbdef "$inc" "$par"
    wait_for "Select level 1 database for this application:" 3
    t kill-pane -t e2e
    rc=$(wait_exit)
    [ "$rc" = 8 ] || fail "exit code $rc, expected 8"
    cmp -s "$inc" <(printf '%s\r\n' "${aborted[@]}") || { cat -A "$inc" >&2; fail "include file differs"; }
    [ ! -e "$list" ] || fail "the database list file is still there"
    [ -f "$par" ] && [ -f "$ktp" ] || fail "the parameter file or the screen parameter file was deleted"
    ;;

  resize)
    make_work CUSTSCR ORDSCR ORDSRCH
    start_dbdef "$inc" "$par"
    wait_for "Select level 1 database for this application:" 3
    full=$(screen)
    t resize-window -t e2e -x 40 -y 10
    wait_for "Enlarge the window to 80x25 (now 40x10)"
    [ "$(t display -p -t e2e '#{pane_width}x#{pane_height}')" = 40x10 ] || fail "no 40x10 pane"
    ! screen | grep -qF "Select level 1 database" || fail "the screen is drawn cut off"
    # Keys at the notice are dropped: Enter would choose the database, Alt-0 abandon it.
    keys Enter M-0
    wait_taken
    t resize-window -t e2e -x 60 -y 30
    wait_for "Enlarge the window to 80x25 (now 60x30)"
    t resize-window -t e2e -x 80 -y 25
    for ((i = 0; i < limit * 20; i++)); do
      [ "$(screen)" = "$full" ] && break
      sleep 0.05
    done
    [ "$(screen)" = "$full" ] || { echo "--- before:" >&2; echo "$full" >&2; fail "not redrawn in full"; }
    # The run goes on: the database chosen, the next question asked.
    keys Enter
    wait_for "Select the data entry screens for database CUSTOMER:" 3
    kill -TERM "$(dbdef_pid)"
    check_error_end 8 "${aborted[@]}"
    ;;

  small-sigterm)
    # Ended while the terminal is too small to show the screen: given back all the same.
    make_work CUSTSCR ORDSCR ORDSRCH
    start_dbdef "$inc" "$par"
    wait_for "Select level 1 database for this application:" 3
    t resize-window -t e2e -x 40 -y 10
    wait_for "Enlarge the window to 80x25 (now 40x10)"
    kill -TERM "$(dbdef_pid)"
    check_error_end 8 "${aborted[@]}"
    check_screen_back
    ;;

  control-names)
    make_work CUSTSCR ORDSCR ORDSRCH
    # The two databases and three screens renamed: a window title, leaving the alternate
    # screen, shift-out, a full reset, erase display, the line-drawing set.
    printf '%s\r\n' 2 $'\e]2;PW\a' $'\e[?1049l' 3 $'\e[2J' $'\ec' $'\x0e\e(0ab' "$work\\" >"$list"
    start_dbdef "$inc" "$par"
    wait_for "Select level 1 database for this application:" 3
    # The menu shows both names, escape as ←, bell as •; the title is not set and the
    # screen is still the alternate one.
    wait_for "←]2;PW•"
    wait_for "←[?1049l"
    state=$(pane_state)
    case $state in PW\|* | *\|0) fail "a database name reached the terminal: $state" ;; esac
    # The screen names come up in the next menu; the state so far is their baseline.
    keys Enter
    wait_for "Select the data entry screens for database ←]2;PW•:" 3
    wait_for "←[2J"
    wait_for "←c"
    wait_for "♫←(0ab"
    [ "$(pane_state)" = "$state" ] || fail "the terminal state changed: $state -> $(pane_state)"
    screen | sed -n 1p | grep -qF "Database Definition Screen" || fail "the screen was cleared"
    kill -TERM "$(dbdef_pid)"
    check_error_end 8 "${aborted[@]}"
    ;;

  dev-full | dev-full-sigterm)
    make_work CUSTSCR
    start_dbdef /dev/full "$par"
    # One level: its database taken at once, one screen, no search screen, one index.
    wait_for "Select the data entry screens for database CUSTOMER:" 3
    keys Right Right Enter
    wait_for "CUSTSCR" 12
    keys Enter
    wait_for "Select the search criteria screen for database CUSTOMER:" 3
    keys Enter
    wait_for "Create Index A:" 3
    keys Right Right Enter
    wait_for "CUSTNO" 18
    keys Enter
    wait_for "Enter string describing index file A:" 3
    t send-keys -t e2e -l "by number"
    keys Enter
    wait_for "Create Index B:" 3
    keys Enter
    wait_for "Press key to make selection" 6
    keys F10
    # Written at the cursor, after the prompt of row 6, so it runs on into row 7.
    wait_for_text "Press key to make selection Could not write into inlcude file /dev/full"
    wait_for " press F10 to abort generation"
    # Any key ends the wait; so does a signal, and the error stays the one reported.
    if [ "$scenario" = dev-full ]; then keys F10; else kill -TERM "$(dbdef_pid)"; fi
    rc=$(wait_exit)
    [ "$rc" = 6 ] || fail "exit code $rc, expected 6"
    wait_for "dbdef: cannot write /dev/full: No space left on device"
    [ ! -e "$list" ] || fail "the database list file is still there"
    [ -f "$par" ] && [ -f "$ktp" ] || fail "the parameter file or the screen parameter file was deleted"
    check_terminal
    ;;

  ktp-odd)
    make_work CUSTSCR
    # Two more field records, of databases 7 and 65535 (the list names one), then half
    # a record.
    rec() {  # rec NAME DBLOW DBHIGH: a character field record
      local name=$1
      printf '\x00\x01C%14s' ''
      printf "\\x$(printf %02x ${#name})%s%$((16 - ${#name}))s" "$name" ''
      printf '\x00%80s' ''
      printf '\x0a\x00\x00\x00\x00'"\\x$2\\x$3"
    }
    { rec GHOST 07 00; rec WRAITH ff ff; head -c 61 /dev/zero; } >>"$ktp"
    start_dbdef "$inc" "$par"
    wait_for "Select the data entry screens for database CUSTOMER:" 3
    keys Right Right Enter Enter
    wait_for "Select the search criteria screen for database CUSTOMER:" 3
    keys Enter
    wait_for "Create Index A:" 3
    for name in CUSTNO NAME CITY; do wait_for "$name" ; done
    ! screen | grep -qE "GHOST|WRAITH" || fail "a field of another database is offered"
    kill -TERM "$(dbdef_pid)"
    check_error_end 8 "${aborted[@]}"
    ;;

  ktp-short)
    make_work CUSTSCR
    head -c 122 "$ktp" >"$ktp.new" && mv "$ktp.new" "$ktp"
    start_dbdef "$inc" "$par"
    wait_for "Select the data entry screens for database CUSTOMER:" 3
    keys Right Right Enter Enter
    wait_for "Select the search criteria screen for database CUSTOMER:" 3
    keys Enter
    check_error_end 5 " Databases containing all MEMO type fields are not allowed" "<<STOP>>"
    wait_for "dbdef: database CUSTOMER has no field but memo fields to index it by"
    ;;

  error4-key | error4-sigterm)
    # One argument: the message on the terminal, then any key, or a signal, ends the run
    # with exit code 4. No byte of the key is left over, nothing is made or removed.
    make_work CUSTSCR
    start_dbdef "$inc"
    wait_for " press F10 to abort"
    if [ "$scenario" = error4-key ]; then
      keys F10
    else
      pid=$(dbdef_pid)
      kill -STOP "$pid"
      keys F10
      wait_input 5
      kill -TERM "$pid"
      kill -CONT "$pid"
    fi
    rc=$(wait_exit)
    [ "$rc" = 4 ] || fail "exit code $rc, expected 4"
    [ ! -e "$inc" ] || fail "an include file was made"
    [ -f "$list" ] && [ -f "$par" ] && [ -f "$ktp" ] || fail "a work file was removed"
    check_terminal
    ;;

  *)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac
echo "PASS ($scenario)"
