#!/usr/bin/env bash
# Runs the whole test suite under valgrind's memcheck: every test executable, and
# scrscan and dbdef wherever a test starts them (the end-to-end tests, the harness on the
# bundled examples, dbdef in tmux). Fails when any run reports a memory error or a leak.
#
#   tools/valgrind.sh [BUILDDIR]      (default: build/valgrind)
#
# How: BUILDDIR is configured without sanitizers, with valgrind as the launcher of the
# test executables (CMAKE_CROSSCOMPILING_EMULATOR, which CTest and the test discovery
# honour). After the build, scrscan and dbdef in BUILDDIR are moved aside to NAME.real
# and replaced by small scripts that start them under valgrind, so the test scripts and
# the harness run them as they always do. Each process writes its report to
# BUILDDIR/memcheck/NAME.PID.log; the end of the run lists every report with an error.
#
# Leaks: definitely, indirectly and possibly lost memory counts as an error. Memory still
# reachable at exit (ncurses keeps its terminal description and screen buffers for the
# life of the process) is not a leak and is not reported; no suppressions are needed.
#
# Environment: VALGRIND_JOBS (parallel tests, default 2), VALGRIND_TESTS (a ctest -R
# pattern to run only some tests).
set -euo pipefail
case ${1:-} in
  --help | -h)
    cat <<'EOF'
Usage: tools/valgrind.sh [BUILDDIR]

Builds the tests in BUILDDIR (default build/valgrind) without sanitizers and runs
every test under valgrind's memcheck, scrscan and dbdef included wherever a test
starts them; fails on any memory error or leak. Needs valgrind and tmux.
Environment: VALGRIND_JOBS (parallel tests, default 2), VALGRIND_TESTS (a ctest -R
pattern).
EOF
    exit 0
    ;;
  -*)
    echo "tools/valgrind.sh: unknown option $1 (usage: tools/valgrind.sh [BUILDDIR])" >&2
    exit 2
    ;;
esac
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
. "$root/tools/prereq.sh"
need "command -v valgrind" valgrind
need "command -v tmux" tmux

build=${1:-$root/build/valgrind}
mkdir -p "$build"
build=$(cd "$build" && pwd -P)
logs=$build/memcheck
jobs=${VALGRIND_JOBS:-2}

# shellcheck disable=SC2054 # the commas belong to the option values
options=(--tool=memcheck --error-exitcode=97 --leak-check=full
  --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible
  --num-callers=40 --child-silent-after-fork=yes)
emulator="valgrind"
for o in "${options[@]}" "--log-file=$logs/test.%p.log"; do emulator+=";$o"; done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDBTOOLS_SANITIZE=OFF \
  -DDBTOOLS_BUILD_BENCH=OFF "-DCMAKE_CROSSCOMPILING_EMULATOR=$emulator" >/dev/null
rm -rf "$logs"
mkdir -p "$logs"
chmod 1777 "$logs"  # some tests run scrscan as an unprivileged user
cmake --build "$build"

# scrscan and dbdef under valgrind, in the places the tests look for them.
for program in scrscan/scrscan dbdef/dbdef; do
  path=$build/$program
  if [ "$(head -c 4 "$path" | od -An -c | tr -d ' ')" = '177ELF' ]; then
    mv -f "$path" "$path.real"
  fi
  {
    echo '#!/bin/sh'
    echo "# Written by tools/valgrind.sh: $(basename "$program") under memcheck."
    printf 'exec valgrind'
    printf ' %q' "${options[@]}" "--log-file=$logs/$(basename "$program").%p.log"
    printf ' %q "$@"\n' "$path.real"
  } >"$path.tmp"
  chmod +x "$path.tmp"
  mv -f "$path.tmp" "$path"
done
# The test discovery at build time ran the test executables already: start afresh.
rm -f "$logs"/*.log

# Left out, as valgrind cannot take part in them:
# - ProgramTest.EveryWriteFailingInTurn caps scrscan's file size (RLIMIT_FSIZE) down to
#   0 bytes, under which valgrind cannot write its own files;
# - e2e_dbdef_signal looks dbdef up by its process name, which under valgrind is
#   memcheck's. The e2e_faults_sig* tests send the same signals to dbdef under valgrind.
# - e2e_signals_* and two of ScrscanRunsTest signal or hold the programs at their Nth
#   system call through strace, which would count (and signal) valgrind's own calls instead.
skip='^(ProgramTest\.EveryWriteFailingInTurn|e2e_dbdef_signal|e2e_signals_.*'
skip+='|ScrscanRunsTest\.(ASignalAtEveryFileCall|ASecondRunWhileTheFirstHoldsTheFolder.*))$'

status=0
ctest --test-dir "$build" -j "$jobs" --timeout 1500 --output-on-failure -E "$skip" \
  ${VALGRIND_TESTS:+-R "$VALGRIND_TESTS"} || status=$?

# A program that a test's end hung up on may still be writing its report.
for ((i = 0; i < 600; i++)); do
  pgrep -f -- "--log-file=$logs/" >/dev/null || break
  sleep 0.2
done

# Every report: processes that ran under valgrind, and those with errors.
runs=0
bad=()
for log in "$logs"/*.log; do
  [ -e "$log" ] || continue
  runs=$((runs + 1))
  if ! grep -q "ERROR SUMMARY: 0 errors" "$log"; then
    bad+=("$log")
  fi
done
programs=$(find "$logs" -name 'scrscan.*.log' -o -name 'dbdef.*.log' | wc -l)
echo "memcheck: $runs processes ($programs runs of scrscan and dbdef), ${#bad[@]} with errors or leaks"
for log in "${bad[@]}"; do
  echo "--- $log"
  grep -E '^==[0-9]+== (Command|.*(Invalid|uninitialised|definitely|indirectly|possibly|ERROR SUMMARY))' "$log" |
    head -20 || true
done
if [ "${#bad[@]}" -gt 0 ] || [ "$status" -ne 0 ] || [ "$runs" -eq 0 ]; then
  exit 1
fi
