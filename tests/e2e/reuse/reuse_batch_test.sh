#!/usr/bin/env bash
# dbdef --batch --from without any terminal: no controlling terminal (setsid), no TERM,
# standard input from /dev/null, on work files that the real scrscan made from the
# bundled orders screens.
#
#   reuse_batch_test.sh SCRSCAN DBDEF ROOT SCENARIO
#
# Scenarios:
#   same            the 27-line worked example comes back byte for byte, exit 0; also when
#                   the include file is the earlier file itself
#   screen-removed  ORDSRCH, then ORDSCR left out of the screens: exit 9, each answer not
#                   taken on standard error with its line, and each level kept whole or not;
#                   the error text and <<STOP>> in the include file
#   broken          an earlier file with a count that does not match: exit 9, file and line
#   harness         tools/generate.sh --reuse --batch, then with a screen removed (exit 14)
#   show            dbdef --show on the 27 lines: the outline on standard output, exit 0; on
#                   a failed run's file exit 12, on a file that is none exit 13
set -euo pipefail
export LC_ALL=C

scrscan=${1:?scrscan} dbdef=${2:?dbdef} root=${3:?root} scenario=${4:?scenario}
word=${SCRSCAN_WORD:-GEN}
command -v setsid >/dev/null || { echo "setsid is not installed" >&2; exit 77; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL ($scenario): $*" >&2
  exit 1
}

# shellcheck source=../../support/worked_example.sh
. "$(dirname "$0")/../../support/worked_example.sh"
expected_27 >"$tmp/prev.inc"

# work DIR SCREEN...: the work files of scrscan for these orders screens.
work() {
  local dir=$1
  shift
  mkdir -p "$dir"
  printf '%s\r\n' "$#" "$root/examples/orders\\" "$@" >"$dir/kte\$\$\$\$\$.tmp"
  (cd "$dir" && "$scrscan" "$word" "$dir\\") || fail "scrscan failed"
  [ -f "$dir/qwd\$\$\$\$\$.tmp" ] || fail "scrscan wrote no database list file"
  printf '%s\r\n' "$dir\\" >"$dir/dbdef.par"
}

# batch DIR PREVIOUS INCLUDE: dbdef without a terminal; its exit code on standard output,
# its standard error in DIR/stderr.
batch() {
  local rc=0
  (cd "$1" && env -u TERM setsid "$dbdef" --batch --from "$2" "$3" "$1/dbdef.par") \
    </dev/null >"$1/stdout" 2>"$1/stderr" || rc=$?
  [ ! -s "$1/stdout" ] || fail "standard output: $(cat "$1/stdout")"
  echo "$rc"
}

# unprivileged: as_user becomes the command prefix that runs a program as a user who cannot
# write where root could (nobody, when the test runs as root; nothing otherwise).
unprivileged() {
  as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || { echo "setpriv is not installed" >&2; exit 77; }
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
}

expect_failed() {  # expect_failed DIR INCLUDE PREVIOUS
  printf '%s\r\n' " Could not take every answer from previous include file $3" '<<STOP>>' >"$1/expected"
  cmp "$2" "$1/expected" || { cat -A "$2" >&2; fail "include file differs"; }
  [ ! -e "$1/qwd\$\$\$\$\$.tmp" ] || fail "the database list file is still there"
}

case $scenario in
  same)
    work "$tmp/w" CUSTSCR ORDSCR ORDSRCH
    cp -r "$tmp/w" "$tmp/again"
    rc=$(batch "$tmp/w" "$tmp/prev.inc" "$tmp/w/out.inc")
    [ "$rc" = 0 ] || fail "exit code $rc: $(cat "$tmp/w/stderr")"
    cmp "$tmp/w/out.inc" "$tmp/prev.inc" || fail "the include file differs"
    [ ! -s "$tmp/w/stderr" ] || fail "standard error: $(cat "$tmp/w/stderr")"
    [ ! -e "$tmp/w/qwd\$\$\$\$\$.tmp" ] || fail "the database list file is still there"
    # The earlier file as the include file: read before it is created again.
    printf '%s\r\n' "$tmp/again\\" >"$tmp/again/dbdef.par"
    cp "$tmp/prev.inc" "$tmp/again/app.inc"
    rc=$(batch "$tmp/again" "$tmp/again/app.inc" "$tmp/again/app.inc")
    [ "$rc" = 0 ] || fail "in place: exit code $rc: $(cat "$tmp/again/stderr")"
    cmp "$tmp/again/app.inc" "$tmp/prev.inc" || fail "in place: the include file differs"
    ;;
  screen-removed)
    work "$tmp/w1" CUSTSCR ORDSCR
    rc=$(batch "$tmp/w1" "$tmp/prev.inc" "$tmp/w1/out.inc")
    [ "$rc" = 9 ] || fail "without ORDSRCH: exit code $rc"
    grep -qxF "dbdef: $tmp/prev.inc line 27: not taken: level 2: search criteria screen \"ORDSRCH\" no longer exists" \
      "$tmp/w1/stderr" || fail "standard error: $(cat "$tmp/w1/stderr")"
    expect_failed "$tmp/w1" "$tmp/w1/out.inc" "$tmp/prev.inc"

    work "$tmp/w2" CUSTSCR ORDSRCH
    rc=$(batch "$tmp/w2" "$tmp/prev.inc" "$tmp/w2/out.inc")
    [ "$rc" = 9 ] || fail "without ORDSCR: exit code $rc"
    grep -qxF "dbdef: $tmp/prev.inc line 17: not taken: level 2: screen \"ORDSCR\" no longer exists" \
      "$tmp/w2/stderr" || fail "standard error: $(cat "$tmp/w2/stderr")"
    # The missing screen, each level kept whole or not, then the error's own line.
    printf '%s\n' "dbdef: $tmp/prev.inc line 17: not taken: level 2: screen \"ORDSCR\" no longer exists" \
      "dbdef: $tmp/prev.inc: level 1 (CUSTOMER): kept whole" \
      "dbdef: $tmp/prev.inc: level 2 (ORDERS): not kept whole" \
      "dbdef: not every answer of $tmp/prev.inc was found" >"$tmp/w2/expected-stderr"
    cmp "$tmp/w2/stderr" "$tmp/w2/expected-stderr" || fail "standard error: $(cat "$tmp/w2/stderr")"
    expect_failed "$tmp/w2" "$tmp/w2/out.inc" "$tmp/prev.inc"
    cmp "$tmp/prev.inc" <(expected_27) || fail "the earlier file was changed"
    ;;
  broken)
    work "$tmp/w" CUSTSCR ORDSCR ORDSRCH
    sed 's/dbf2indtot=1/dbf2indtot=3/' "$tmp/prev.inc" >"$tmp/bad.inc"
    rc=$(batch "$tmp/w" "$tmp/bad.inc" "$tmp/w/out.inc")
    [ "$rc" = 9 ] || fail "exit code $rc"
    grep -qxF "dbdef: $tmp/bad.inc line 24: dbf2indtot=3 does not match the 1 indexes above it" \
      "$tmp/w/stderr" || fail "standard error: $(cat "$tmp/w/stderr")"
    expect_failed "$tmp/w" "$tmp/w/out.inc" "$tmp/bad.inc"
    ;;
  harness)
    cp -r "$root/examples/orders" "$tmp/app"
    cp "$tmp/prev.inc" "$tmp/app/last.inc"
    rc=0
    env -u TERM TMPDIR="$tmp" SCRSCAN="$scrscan" DBDEF="$dbdef" SCRSCAN_WORD="$word" \
      setsid "$root/tools/generate.sh" --reuse --batch "$tmp/app" "$tmp/out.inc" \
      </dev/null >"$tmp/log" 2>&1 || rc=$?
    [ "$rc" = 0 ] || { cat "$tmp/log" >&2; fail "harness exit code $rc"; }
    cmp "$tmp/out.inc" "$tmp/prev.inc" || fail "the include file differs"
    cmp "$tmp/app/last.inc" "$tmp/prev.inc" || fail "last.inc differs"
    grep -qF "Kept as $tmp/app/last.inc" "$tmp/log" || fail "no word of last.inc: $(cat "$tmp/log")"

    sed -i '/^ORDSRCH/d' "$tmp/app/screens.lst"
    rc=0
    env -u TERM TMPDIR="$tmp" SCRSCAN="$scrscan" DBDEF="$dbdef" SCRSCAN_WORD="$word" \
      setsid "$root/tools/generate.sh" --reuse --batch "$tmp/app" "$tmp/out.inc" \
      </dev/null >"$tmp/log" 2>&1 || rc=$?
    [ "$rc" = 14 ] || { cat "$tmp/log" >&2; fail "harness exit code $rc, expected 14"; }
    grep -qF 'search criteria screen "ORDSRCH" no longer exists' "$tmp/log" || fail "$(cat "$tmp/log")"
    cmp "$tmp/app/last.inc" "$tmp/prev.inc" || fail "a failed run replaced last.inc"

    rc=0
    "$root/tools/generate.sh" --batch "$tmp/app" >"$tmp/log" 2>&1 || rc=$?
    [ "$rc" = 10 ] || fail "--batch alone: exit code $rc"
    ;;
  show)
    mkdir "$tmp/cwd"
    show() {  # show FILE: dbdef --show without any terminal, in an empty folder
      local rc=0
      (cd "$tmp/cwd" && env -u TERM setsid "$dbdef" --show "$1") \
        </dev/null >"$tmp/stdout" 2>"$tmp/stderr" || rc=$?
      echo "$rc"
    }
    rc=$(show "$tmp/prev.inc")
    [ "$rc" = 0 ] || fail "exit code $rc: $(cat "$tmp/stderr")"
    printf '%s\n' 'Level 1: CUSTOMER' '  Screens:        CUSTSCR' '  Search screen:  -' \
      '  Index A:        CUSTNO' '    Fields:       CUSTNO' '    Description:  Customers by number' \
      '  Index B:        NAME+CITY' '    Fields:       NAME, CITY' '    Description:  Customers by name' \
      '' 'Level 2: ORDERS' '  Linked by:      CUSTNO (key CUSTNO)' '  Screens:        ORDSCR' \
      '  Search screen:  ORDSRCH' '  Index A:        CUSTNO+STR(ORDNO,6,0)' '    Fields:       ORDNO' \
      '    Description:  Orders by number' >"$tmp/expected"
    cmp "$tmp/stdout" "$tmp/expected" || { diff "$tmp/stdout" "$tmp/expected" >&2; fail "the outline differs"; }
    [ ! -s "$tmp/stderr" ] || fail "standard error: $(cat "$tmp/stderr")"
    [ -z "$(ls -A "$tmp/cwd")" ] || fail "files were made: $(ls -A "$tmp/cwd")"

    printf '%s\r\n' ' Database definition aborted by user.' '<<STOP>>' >"$tmp/failed.inc"
    rc=$(show "$tmp/failed.inc")
    [ "$rc" = 12 ] || fail "a failed run's file: exit code $rc"
    printf '%s\n' ' Database definition aborted by user.' '<<STOP>>' | cmp - "$tmp/stdout" ||
      fail "the error text: $(cat "$tmp/stdout")"

    rc=$(show "$tmp/none.inc")
    [ "$rc" = 13 ] || fail "no such file: exit code $rc"
    grep -qxF "dbdef: $tmp/none.inc: cannot be read (No such file or directory)" "$tmp/stderr" ||
      fail "standard error: $(cat "$tmp/stderr")"
    sed 's/dbf2indtot=1/dbf2indtot=3/' "$tmp/prev.inc" >"$tmp/bad.inc"
    rc=$(show "$tmp/bad.inc")
    [ "$rc" = 13 ] || fail "a broken file: exit code $rc"
    grep -qxF "dbdef: $tmp/bad.inc line 24: dbf2indtot=3 does not match the 1 indexes above it" \
      "$tmp/stderr" || fail "standard error: $(cat "$tmp/stderr")"
    [ ! -s "$tmp/stdout" ] || fail "standard output: $(cat "$tmp/stdout")"
    ;;
  harness-show)
    # --show APPDIR: the outline of the kept include file on standard output, alone.
    cp -r "$root/examples/orders" "$tmp/app"
    show() {
      rc=0
      env -u TERM SCRSCAN="$scrscan" DBDEF="$dbdef" "$root/tools/generate.sh" --show "$tmp/app" \
        </dev/null >"$tmp/out" 2>"$tmp/err" || rc=$?
    }
    show
    [ "$rc" = 18 ] || fail "no kept file: exit code $rc"
    cp "$tmp/prev.inc" "$tmp/app/last.inc"
    show
    [ "$rc" = 0 ] || fail "exit code $rc: $(cat "$tmp/err")"
    [ "$(head -n 1 "$tmp/out")" = "Level 1: CUSTOMER" ] || fail "outline: $(cat "$tmp/out")"
    [ "$(wc -l <"$tmp/out")" = 17 ] || fail "outline of $(wc -l <"$tmp/out") lines"
    grep -qF "Kept include file: $tmp/app/last.inc" "$tmp/err" || fail "not said where: $(cat "$tmp/err")"
    printf '%s\r\n' ' Database definition aborted by user.' '<<STOP>>' >"$tmp/app/last.inc"
    show
    [ "$rc" = 17 ] || fail "an error text: exit code $rc"
    echo junk >"$tmp/app/last.inc"
    show
    [ "$rc" = 18 ] || fail "no include file: exit code $rc"
    grep -qF "line 1: not a directive" "$tmp/err" || fail "no reason: $(cat "$tmp/err")"
    ;;
  read-only-work)
    # A work folder that cannot be written: the definition is written all the same, and the
    # database list file that could not be removed is named on standard error.
    work "$tmp/w" CUSTSCR ORDSCR ORDSRCH
    chmod 755 "$tmp"
    mkdir -m 777 "$tmp/out"
    chmod -R a+rX,a-w "$tmp/w"
    unprivileged
    rc=0
    (cd "$tmp/w" && env -u TERM "${as_user[@]}" setsid "$dbdef" --batch --from "$tmp/prev.inc" \
      "$tmp/out/out.inc" "$tmp/w/dbdef.par") </dev/null >"$tmp/log" 2>&1 || rc=$?
    chmod -R u+w "$tmp/w"
    [ "$rc" = 0 ] || fail "exit code $rc: $(cat "$tmp/log")"
    cmp "$tmp/out/out.inc" "$tmp/prev.inc" || fail "the include file differs"
    [ -e "$tmp/w/qwd\$\$\$\$\$.tmp" ] || fail "the database list file was removed"
    grep -qF "dbdef: the database list file $tmp/w/qwd\$\$\$\$\$.tmp could not be removed" "$tmp/log" ||
      fail "not told: $(cat "$tmp/log")"
    ;;
  harness-kept)
    # The kept last.inc is never the include file of a run.
    cp -r "$root/examples/orders" "$tmp/app"
    cp "$tmp/prev.inc" "$tmp/app/last.inc"
    rc=0
    env -u TERM TMPDIR="$tmp" SCRSCAN="$scrscan" DBDEF="$dbdef" SCRSCAN_WORD="$word" \
      setsid "$root/tools/generate.sh" --reuse --batch "$tmp/app" "$tmp/app/last.inc" \
      </dev/null >"$tmp/log" 2>&1 || rc=$?
    [ "$rc" = 10 ] || { cat "$tmp/log" >&2; fail "the kept file as include file: exit code $rc"; }
    grep -qF "is the kept last include file" "$tmp/log" || fail "$(cat "$tmp/log")"
    cmp "$tmp/app/last.inc" "$tmp/prev.inc" || fail "the kept file was changed"

    # An application folder that cannot be written keeps last.inc in the state folder, one
    # per application; --reuse looks in the application folder first, then there.
    chmod 755 "$tmp"
    mkdir -m 777 "$tmp/state" "$tmp/runs"
    unprivileged
    chmod -R a+rX,a-w "$tmp/app"
    harness() {
      rc=0
      env -u TERM TMPDIR="$tmp/runs" XDG_STATE_HOME="$tmp/state" SCRSCAN="$scrscan" DBDEF="$dbdef" \
        SCRSCAN_WORD="$word" "${as_user[@]}" setsid "$root/tools/generate.sh" --reuse --batch \
        "$tmp/app" "$tmp/runs/out.inc" </dev/null >"$tmp/log" 2>&1 || rc=$?
    }
    harness
    [ "$rc" = 0 ] || { cat "$tmp/log" >&2; fail "read-only application folder: exit code $rc"; }
    kept=$(find "$tmp/state/dbtools" -name last.inc)
    [ "$(printf '%s\n' "$kept" | wc -l)" = 1 ] && [ -n "$kept" ] || fail "no one kept file: $kept"
    case $kept in "$tmp/state/dbtools/app-"*/last.inc) ;; *) fail "kept at $kept" ;; esac
    cmp "$kept" "$tmp/prev.inc" || fail "the kept file differs"
    grep -qF "Kept as $kept" "$tmp/log" || fail "not said where: $(cat "$tmp/log")"
    chmod u+w "$tmp/app" && rm "$tmp/app/last.inc" && chmod a-w "$tmp/app"
    harness
    [ "$rc" = 0 ] || { cat "$tmp/log" >&2; fail "--reuse from the state folder: exit code $rc"; }
    grep -qF -- "--from $kept" "$tmp/log" || fail "not started from the state folder: $(cat "$tmp/log")"
    chmod -R u+w "$tmp/app"
    ;;
  *)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac
echo "PASS ($scenario)"
