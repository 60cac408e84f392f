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
#                   found on standard error, the error text and <<STOP>> in the include file
#   broken          an earlier file with a count that does not match: exit 9, file and line
#   harness         tools/generate.sh --reuse --batch, then with a screen removed (exit 14)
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
    grep -qxF "dbdef: $tmp/prev.inc: not found: level 2: search criteria screen ORDSRCH no longer exists" \
      "$tmp/w1/stderr" || fail "standard error: $(cat "$tmp/w1/stderr")"
    expect_failed "$tmp/w1" "$tmp/w1/out.inc" "$tmp/prev.inc"

    work "$tmp/w2" CUSTSCR ORDSRCH
    rc=$(batch "$tmp/w2" "$tmp/prev.inc" "$tmp/w2/out.inc")
    [ "$rc" = 9 ] || fail "without ORDSCR: exit code $rc"
    grep -qxF "dbdef: $tmp/prev.inc: not found: level 2: screen ORDSCR no longer exists" \
      "$tmp/w2/stderr" || fail "standard error: $(cat "$tmp/w2/stderr")"
    # The missing screen, then the error's own line, and nothing else.
    grep -qxF "dbdef: not every answer of $tmp/prev.inc was found" "$tmp/w2/stderr" ||
      fail "no line for error 9: $(cat "$tmp/w2/stderr")"
    [ "$(wc -l <"$tmp/w2/stderr")" -eq 2 ] || fail "more than the missing screen: $(cat "$tmp/w2/stderr")"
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
    grep -qF "search criteria screen ORDSRCH no longer exists" "$tmp/log" || fail "$(cat "$tmp/log")"
    cmp "$tmp/app/last.inc" "$tmp/prev.inc" || fail "a failed run replaced last.inc"

    rc=0
    "$root/tools/generate.sh" --batch "$tmp/app" >"$tmp/log" 2>&1 || rc=$?
    [ "$rc" = 10 ] || fail "--batch alone: exit code $rc"
    ;;
  read-only-work)
    # A work folder that cannot be written: the definition is written all the same, and the
    # database list file that could not be removed is named on standard error.
    work "$tmp/w" CUSTSCR ORDSCR ORDSRCH
    chmod 755 "$tmp"
    mkdir -m 777 "$tmp/out"
    chmod -R a+rX,a-w "$tmp/w"
    as_user=()
    if [ "$(id -u)" -eq 0 ]; then
      command -v setpriv >/dev/null || { echo "setpriv is not installed" >&2; exit 77; }
      as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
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
    as_user=()
    if [ "$(id -u)" -eq 0 ]; then
      command -v setpriv >/dev/null || { echo "setpriv is not installed" >&2; exit 77; }
      as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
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
