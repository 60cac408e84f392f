#!/usr/bin/env bash
# dbdef --batch signalled after each system call it makes, in turn: SIGTERM, SIGHUP and
# SIGINT delivered by strace at the Nth call of each kind. Whatever the point, the run
# ends with the whole new definition in the include file (exit 0) or error 8's two lines
# (exit 8), or, when the signal came before dbdef took its signals, killed with the
# include file untouched. The former definition is kept as out.inc~ once the include
# file was touched, and no temporary file is left behind.
#
#   dbdef_signal_phases_test.sh SCRSCAN DBDEF ATRDIR
set -euo pipefail
export LC_ALL=C
scrscan=${1:?scrscan} dbdef=${2:?dbdef} atrdir=${3:?atr dir}
command -v strace >/dev/null || { echo "strace is not installed: skipped"; exit 77; }
# LeakSanitizer cannot work under a tracer; the sanitizer build's other checks still run.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../support/worked_example.sh
. "$here/../../support/worked_example.sh"
# shellcheck source=signal_support.sh
. "$here/signal_support.sh"

tmp=$(mktemp -d)
trap 'rm -rf -- "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

signal_setup "$scrscan" "$atrdir"
dbdef_run() {  # dbdef_run STRACE-OPTIONS...: the batch run, its exit code in $rc
  rc=0
  (cd "$run" && strace -f -qq -o /dev/null "$@" "$dbdef" --batch --from prev.inc out.inc dbdef.par \
    >/dev/null 2>"$run.err" </dev/null) || rc=$?
}

# How many calls of each kind a whole run makes.
run=$tmp/count
fresh
(cd "$run" && strace -f -qq -o "$tmp/calls" "$dbdef" --batch --from prev.inc out.inc dbdef.par \
  >/dev/null 2>&1 </dev/null) || fail "the counting run failed"
cmp -s "$run/out.inc" "$tmp/new.inc" || fail "the counting run wrote another definition"
kinds="openat read pread64 write fsync rename unlink flock close fchmod newfstatat getdents64"

runs=0
run=$tmp/run
for kind in $kinds; do
  count=$(sed -n "s/^[0-9]* *$kind(.*/x/p" "$tmp/calls" | wc -l)
  for ((n = 1; n <= count; n++)); do
    for sig in TERM HUP INT; do
      fresh
      dbdef_run -e trace="$kind" -e inject="$kind:signal=SIG$sig:when=$n" 2>/dev/null
      runs=$((runs + 1))
      at="SIG$sig at $kind #$n (exit $rc)"
      case $rc in
        0) cmp -s "$run/out.inc" "$tmp/new.inc" || fail "$at: the include file is not the new definition" ;;
        8)
          cmp -s "$run/out.inc" "$tmp/error8.inc" || fail "$at: the include file is not error 8's text"
          grep -q "definition abandoned: SIG$sig received" "$run.err" || fail "$at: standard error: $(cat "$run.err")"
          grep -q "the former definition is kept in out.inc~" "$run.err" || fail "$at: the kept copy is not named"
          ;;
        $((128 + $(kill -l "$sig"))))
          cmp -s "$run/out.inc" "$tmp/former.inc" || fail "$at: killed, but the include file was touched"
          ;;
        *) fail "$at: an exit code no run may end with; standard error: $(cat "$run.err")" ;;
      esac
      if [ "$rc" -ne 0 ] && [ "$rc" -ne 8 ]; then
        [ ! -e "$run/out.inc~" ] || cmp -s "$run/out.inc~" "$tmp/former.inc" || fail "$at: out.inc~ is not the former definition"
      else
        cmp -s "$run/out.inc~" "$tmp/former.inc" || fail "$at: out.inc~ is not the former definition"
      fi
      left=$(find "$run" -name '.*.new' | head -n 1)
      [ -z "$left" ] || fail "$at: a temporary file is left: $left"
    done
  done
done
echo "$runs signalled runs, each ended whole"
