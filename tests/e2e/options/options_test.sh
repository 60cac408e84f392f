#!/usr/bin/env bash
# --help and --version of both programs: the text on standard output, exit code 0,
# nothing on standard error, no terminal, no file created or changed in the current
# directory; and only the exact option as the one argument is taken as an option.
#
#   options_test.sh SCRSCAN DBDEF VERSION WORD
set -euo pipefail
export LC_ALL=C
scrscan=${1:?scrscan} dbdef=${2:?dbdef} version=${3:?version} word=${4:?word}

base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A current directory holding a valid selection file: a program that ignored the option
# and ran would change it or add files beside it.
fresh_dir() {
  rm -rf "$base/cwd"
  mkdir "$base/cwd"
  printf '1\r\n%s\\\r\nCUSTSCR\r\n' "$base/cwd" >"$base/cwd/kte\$\$\$\$\$.tmp"
  (cd "$base/cwd" && ls -lA --time-style=full-iso) >"$base/before"
}

# Runs PROGRAM ARGS... without a controlling terminal, in the directory of fresh_dir.
run() {
  fresh_dir
  rc=0
  (cd "$base/cwd" && setsid "$@" </dev/null >"$base/out" 2>"$base/err") || rc=$?
}

unchanged() {  # unchanged WHAT
  if ! (cd "$base/cwd" && ls -lA --time-style=full-iso) | cmp -s - "$base/before" ||
    ! printf '1\r\n%s\\\r\nCUSTSCR\r\n' "$base/cwd" | cmp -s - "$base/cwd/kte\$\$\$\$\$.tmp"; then
    fail "$1: the current directory changed:"
    ls -la "$base/cwd" >&2
  fi
}

# --- the options -----------------------------------------------------------------------
# program | option | first line of standard output | a line that must follow
cases=(
  "scrscan|--help|Usage: scrscan WORD WORKDIR|  WORD     the launcher word, $word in this build; with any other word, or none,"
  "scrscan|--version|scrscan (dbtools) $version|Launcher word: $word"
  "dbdef|--help|Usage: dbdef [--from PREVIOUS] [--batch] [--no-mouse] INCLUDEFILE PARAMFILE|Exit codes:"
  "dbdef|--version|dbdef (dbtools) $version|Copyright (c) 2026 the dbtools authors. MIT License."
)
for c in "${cases[@]}"; do
  IFS='|' read -r prog opt first line <<<"$c"
  bin=$scrscan
  [ "$prog" = dbdef ] && bin=$dbdef
  what="$prog $opt"
  run "$bin" "$opt"
  [ "$rc" -eq 0 ] || fail "$what: exit code $rc, not 0"
  [ ! -s "$base/err" ] || fail "$what: standard error: $(cat -v "$base/err")"
  [ "$(head -n 1 "$base/out")" = "$first" ] || fail "$what: first line \"$(head -n 1 "$base/out")\", not \"$first\""
  grep -qxF -- "$line" "$base/out" || fail "$what: no line \"$line\""
  if grep -qx "Invalid mode" "$base/out"; then fail "$what: it looked for a terminal"; fi
  unchanged "$what"
done

# The version is the project's, and both programs print the same one.
v1=$("$scrscan" --version | head -n 1 | awk '{ print $NF }')
v2=$("$dbdef" --version | head -n 1 | awk '{ print $NF }')
if [ "$v1" != "$version" ] || [ "$v2" != "$version" ]; then
  fail "versions: scrscan $v1, dbdef $v2, project $version"
fi

# --- other command lines keep their meaning -----------------------------------------
# scrscan: none of these is its launcher word, so it touches nothing and prints nothing
# on standard output.
for args in "--help x" "--version x" "-h" "--HELP" "--help=1" "--vers"; do
  # shellcheck disable=SC2086  # the words of a case are its arguments
  run "$scrscan" $args
  [ "$rc" -eq 0 ] || fail "scrscan $args: exit code $rc"
  [ ! -s "$base/out" ] || fail "scrscan $args: standard output: $(cat -v "$base/out")"
  unchanged "scrscan $args"
done

# A real scan with the launcher word still runs: the option check lets it through.
run "$scrscan" "$word" "$base/cwd\\"
[ -f "$base/cwd/ktp\$\$\$\$\$.tmp" ] || fail "scrscan $word DIR: no screen parameter file"

# dbdef: an option's name in front of other arguments is not the help but a wrong use
# (exit code 4 at once, one line on standard error saying so); after "--" the two arguments are
# INCLUDEFILE PARAMFILE whatever they look like: the include file "--help" gets error 1
# (no parameter file "x").
for opt in --help --version; do
  run "$dbdef" "$opt" x
  [ "$rc" -eq 4 ] || fail "dbdef $opt x: exit code $rc, not 4"
  if grep -q Usage "$base/out"; then fail "dbdef $opt x: printed the help"; fi
  grep -qxF -- "dbdef: $opt takes no other argument; run dbdef $opt" "$base/err" ||
    fail "dbdef $opt x: standard error is not the one line that says so: $(cat -v "$base/err")"
  run "$dbdef" -- "$opt" x
  [ "$rc" -eq 1 ] || fail "dbdef -- $opt x: exit code $rc, not 1"
  if ! grep -q 'could  not read the temporary file' "$base/cwd/$opt" 2>/dev/null; then
    fail "dbdef -- $opt x: the include file $opt does not hold error 1"
  fi
  if grep -q Usage "$base/out"; then fail "dbdef -- $opt x: printed the help"; fi
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "options: all cases passed"
