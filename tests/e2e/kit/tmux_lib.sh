# Shared by the tmux tests: a private tmux server (its own socket, killed at the end), an
# 80x25 pane without a status line, waits with a time limit, and the check that a
# program gave the terminal back.
command -v tmux >/dev/null 2>&1 || {
  echo "tmux is not installed"
  exit 77
}

work=$(mktemp -d)
sock="dbtkit-$$-$RANDOM"
conf=$work/tmux.conf
printf 'set -g status off\nset -g default-size 80x25\nset -g remain-on-exit off\n' >"$conf"
cleanup() {
  tmux -L "$sock" kill-server >/dev/null 2>&1
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$sock"  # the server leaves its socket behind
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
label=""
fail() {
  echo "FAIL [$label]: $*"
  failures=$((failures + 1))
}

t() { tmux -L "$sock" -f "$conf" "$@"; }

# wait_for SECONDS COMMAND...: true once the command succeeds.
wait_for() {
  local limit=$(($1 * 20))
  shift
  local i
  for ((i = 0; i < limit; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
screen_has() { t capture-pane -p -t "$1" | grep -qF -- "$2"; }
screen_lacks() { ! screen_has "$@"; }

# start_in_pane SESSION COMMAND: runs COMMAND in a new 80x25 pane; afterwards the shell
# records the exit code in $work/rc.SESSION and stty -a in $work/stty.SESSION.
start_in_pane() {
  local s=$1
  shift
  t new-session -d -s "$s" -x 80 -y 25 \
    "$*; echo \$? >'$work/rc.$s'; stty -a >'$work/stty.$s' 2>&1; sleep 120"
}

# The terminal after the program: modes back to normal, cursor shown, main screen.
check_restored() {
  local s=$1
  wait_for 10 test -s "$work/stty.$s" || {
    fail "program did not end"
    return
  }
  local tokens
  tokens=" $(tr -s ' ;\n' '  ' <"$work/stty.$s") "
  for flag in icanon echo isig icrnl opost ixon; do
    [[ $tokens == *" $flag "* ]] || fail "terminal left with -$flag"
  done
  [ "$(t display -p -t "$s" '#{cursor_flag}')" = 1 ] || fail "cursor left hidden"
  [ "$(t display -p -t "$s" '#{alternate_on}')" = 0 ] || fail "left in the alternate screen"
}

finish() {
  if [ $failures -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "all passed"
  exit 0
}
