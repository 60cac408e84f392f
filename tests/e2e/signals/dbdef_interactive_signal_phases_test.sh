#!/usr/bin/env bash
# dbdef --from in an 80x25 tmux pane, every level defined, so that F10 writes at once:
# signalled after each of its file calls in turn (strace delivers SIGTERM, SIGHUP or
# SIGINT at the Nth call of each kind). Whatever the point, the run ends with the whole
# new definition (exit 0) or error 8's two lines (exit 8), or killed before it took its
# signals with the include file untouched; the former definition is kept as out.inc~ once
# the include file was touched; no temporary file is left; the terminal is given back.
#
#   dbdef_interactive_signal_phases_test.sh SCRSCAN DBDEF ATRDIR
set -euo pipefail
export LC_ALL=C.UTF-8 LANG=C.UTF-8
scrscan=${1:?scrscan} dbdef=${2:?dbdef} atrdir=${3:?atr dir}
command -v strace >/dev/null || { echo "strace is not installed: skipped"; exit 77; }
# LeakSanitizer cannot work under a tracer; the sanitizer build's other checks still run.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../support/tmux_lib.sh
. "$here/../../support/tmux_lib.sh"
# shellcheck source=../../support/worked_example.sh
. "$here/../../support/worked_example.sh"
# shellcheck source=signal_support.sh
. "$here/signal_support.sh"
tmp=$work

signal_setup "$scrscan" "$atrdir"
# pane_run SESSION STRACE-OPTIONS...: dbdef in a pane; F10 once the screen waits for keys.
pane_run() {
  local s=$1
  shift
  start_in_pane "$s" "cd '$run' && strace -f -qq $* '$dbdef' --from prev.inc out.inc dbdef.par 2>'$run.err'"
  # The definition screen waits for its keys (or the run has ended before it).
  wait_until 30 eval "screen_has $s 'Press key to make selection' || test -s '$work/$s.rc'" || true
  [ -s "$work/$s.rc" ] || t send-keys -t "$s" F10
  wait_until 30 test -s "$work/$s.rc" || fail "did not end"
  rc=$(cat "$work/$s.rc" 2>/dev/null || echo none)
}

run=$tmp/count
fresh
pane_run count -o "'$tmp/calls'"
[ "$rc" = 0 ] || { echo "the counting run ended with $rc: $(cat "$run.err")" >&2; exit 1; }
cmp -s "$run/out.inc" "$tmp/new.inc" || { echo "the counting run wrote another definition" >&2; exit 1; }
t kill-session -t count

runs=0
run=$tmp/run
signals=(TERM HUP INT)
for kind in openat fsync rename unlink flock fchmod; do
  count=$(sed -n "s/^[0-9]* *$kind(.*/x/p" "$tmp/calls" | wc -l)
  for ((n = 1; n <= count; n++)); do
    sig=${signals[$(((runs) % 3))]}
    runs=$((runs + 1))
    label="SIG$sig at $kind #$n"
    fresh
    s=r$runs
    pane_run "$s" -o /dev/null -e trace="$kind" -e inject="$kind:signal=SIG$sig:when=$n"
    label="$label (exit $rc)"
    case $rc in
      0) cmp -s "$run/out.inc" "$tmp/new.inc" || fail "the include file is not the new definition" ;;
      8)
        cmp -s "$run/out.inc" "$tmp/error8.inc" || fail "the include file is not error 8's text"
        grep -q "the former definition is kept in out.inc~" "$run.err" || fail "the kept copy is not named: $(cat "$run.err")"
        ;;
      $((128 + $(kill -l "$sig"))))
        cmp -s "$run/out.inc" "$tmp/former.inc" || fail "killed, but the include file was touched"
        ;;
      *) fail "an exit code no run may end with: $(cat "$run.err")" ;;
    esac
    if [ "$rc" = 0 ] || [ "$rc" = 8 ]; then
      cmp -s "$run/out.inc~" "$tmp/former.inc" || fail "out.inc~ is not the former definition"
    fi
    left=$(find "$run" -name '.*.new' | head -n 1)
    [ -z "$left" ] || fail "a temporary file is left: $left"
    check_restored "$s"
    t kill-session -t "$s" 2>/dev/null || true
  done
done
label=all
echo "$runs signalled runs in a terminal"
finish
