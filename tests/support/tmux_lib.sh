# shellcheck shell=bash
# Shared by every tmux test (source it): a private tmux server on its own socket, killed
# at the end with the socket it leaves; a private folder $work, removed at the end; panes
# of 80x25 without a status line; waits with a time limit; and the check that a program
# gave the terminal back as it found it.
#
# Before sourcing, tmux_optional=1 leaves the check for tmux to the script (require_tmux),
# for a script that needs tmux in only some of its runs.

require_tmux() {
  command -v tmux >/dev/null 2>&1 || {
    echo "tmux is not installed (apt-get install tmux)" >&2
    exit 77
  }
}
[ "${tmux_optional:-0}" = 1 ] || require_tmux

work=$(mktemp -d)
tmux_lib_root=$work # what cleanup removes, should a script reuse the name work
sock="dbtools-$$-$RANDOM"
conf=$work/tmux.conf
printf 'set -g status off\nset -g default-size 80x25\nset -g remain-on-exit off\n' >"$conf"

# tmux_option NAME VALUE: a server option, for sessions started after it.
tmux_option() { printf 'set -g %s %s\n' "$1" "$2" >>"$conf"; }

# Run at the end before the server goes and $work is removed; a script may redefine it.
cleanup_hook() { :; }
# (It never fails: under set -e a failing step would change the script's exit code.)
cleanup() {
  cleanup_hook || true
  tmux -L "$sock" kill-server >/dev/null 2>&1 || true
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$sock" || true # the server leaves its socket behind
  rm -rf "$tmux_lib_root" || true
}
trap cleanup EXIT

t() { tmux -L "$sock" -f "$conf" "$@"; }

# For scripts that count failures and report at the end (finish).
failures=0
label=""
fail() {
  echo "FAIL [$label]: $*"
  failures=$((failures + 1))
}
finish() {
  if [ $failures -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "all passed"
  exit 0
}

# wait_until SECONDS COMMAND...: true once the command succeeds.
wait_until() {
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

# start_in_pane SESSION COMMAND: runs COMMAND in a new 80x25 pane. The shell around it
# records the terminal state before and after (for terminal_given_back, under
# $work/SESSION), the exit code in $work/SESSION.rc and stty -a in $work/SESSION.stty.
start_in_pane() {
  local s=$1
  shift
  t new-session -d -s "$s" -x 80 -y 25 \
    "stty -g >'$work/$s.before'; $*; rc=\$?; stty -g >'$work/$s.after'; \
stty -a >'$work/$s.stty' 2>&1; echo \$rc >'$work/$s.rc'; sleep 120"
}

# terminal_given_back PREFIX SESSION: the terminal of SESSION as the program found it.
# The shell around the program wrote `stty -g` to PREFIX.before before it and to
# PREFIX.after after it; the whole state must be alike (every mode, every control
# character), the cursor shown, the alternate screen left and mouse reporting off.
# Prints what differs; false when anything does.
terminal_given_back() {
  local prefix=$1 s=$2 ok=0
  wait_until 10 test -s "$prefix.after" || {
    echo "the program did not end"
    return 1
  }
  if ! cmp -s "$prefix.before" "$prefix.after"; then
    echo "terminal state changed: $(cat "$prefix.before") -> $(cat "$prefix.after")"
    ok=1
  fi
  [ "$(t display -p -t "$s" '#{cursor_flag}')" = 1 ] || {
    echo "cursor left hidden"
    ok=1
  }
  [ "$(t display -p -t "$s" '#{alternate_on}')" = 0 ] || {
    echo "left in the alternate screen"
    ok=1
  }
  [ "$(t display -p -t "$s" '#{mouse_any_flag}#{mouse_sgr_flag}')" = 00 ] || {
    echo "mouse reporting left on"
    ok=1
  }
  return $ok
}

# The terminal of a session started by start_in_pane, given back (failures counted).
check_restored() {
  local problems
  problems=$(terminal_given_back "$work/$1" "$1") || fail "$problems"
}
