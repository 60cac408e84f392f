#!/usr/bin/env bash
# cmake --install into a temporary prefix and, with DESTDIR, into a staging root: every
# file lands where it belongs, the installed programs answer with the project version,
# and the installed harness scans a copy of the orders example with the programs that
# lie next to it, from a current directory elsewhere and without the build on PATH.
#
#   install_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
export LC_ALL=C
build=${1:?build folder} src=${2:?source folder} version=${3:?version}

base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The files an install must hold, relative to the prefix.
expected() {
  printf '%s\n' bin/dbdef bin/dbdef-generate bin/scrscan libexec/dbtools/show-work-files \
    share/man/man1/dbdef-generate.1 share/man/man1/dbdef.1 share/man/man1/scrscan.1 \
    share/doc/dbtools/README.md share/doc/dbtools/changelog.gz share/doc/dbtools/copyright \
    share/doc/dbtools/harness.md share/doc/dbtools/include-file.md \
    share/doc/dbtools/screen-attribute-file.md share/doc/dbtools/work-files.md
  # Each example: its screens.lst and the screens it lists; nothing a run left there.
  for app in orders shop; do
    { echo screens.lst; sed -e 's/\r$//' -e '/^#/d' -e '/^$/d' -e 's/$/.ATR/' "$src/examples/$app/screens.lst"; } |
      sed "s|^|share/dbtools/examples/$app/|"
  done
}
expected | sort >"$base/expected"

check_tree() {  # check_TREE WHAT ROOT
  (cd "$2" && find . -type f | sed 's|^\./||' | sort) >"$base/found"
  if ! diff -u "$base/expected" "$base/found" >"$base/diff"; then
    fail "$1: the installed files differ from the expected ones (- expected, + found):"
    sed -n '3,$p' "$base/diff" | grep '^[-+]' >&2
  fi
  for prog in bin/scrscan bin/dbdef bin/dbdef-generate libexec/dbtools/show-work-files; do
    [ -x "$2/$prog" ] || fail "$1: $prog is not executable"
  done
}

# --- a prefix, then DESTDIR with the prefix /usr ------------------------------------------
prefix="$base/pre fix"
cmake --install "$build" --prefix "$prefix" >"$base/install.log" 2>&1 ||
  { cat "$base/install.log" >&2; exit 1; }
check_tree "--prefix" "$prefix"

DESTDIR="$base/stage" cmake --install "$build" --prefix /usr >"$base/install.log" 2>&1 ||
  { cat "$base/install.log" >&2; exit 1; }
[ "$(cd "$base/stage" && ls)" = usr ] || fail "DESTDIR: something outside usr: $(ls "$base/stage")"
check_tree "DESTDIR" "$base/stage/usr"

# --- the installed programs ----------------------------------------------------------------
for prog in scrscan dbdef; do
  line=$("$prefix/bin/$prog" --version | head -n 1)
  [ "$line" = "$prog (dbtools) $version" ] || fail "installed $prog --version: \"$line\""
done

# The harness must take the scrscan next to itself: a wrapper there leaves a mark.
mv "$prefix/bin/scrscan" "$prefix/bin/scrscan.real"
printf '#!/bin/sh\ntouch "%s/used"\nexec "%s/bin/scrscan.real" "$@"\n' "$base" "$prefix" \
  >"$prefix/bin/scrscan"
chmod +x "$prefix/bin/scrscan"

app="$base/my app"
cp -r "$src/examples/orders" "$app"
mkdir "$base/elsewhere" "$base/tmp"
rc=0
(cd "$base/elsewhere" && env -u DBTOOLS_BUILD_DIR -u SCRSCAN -u DBDEF -u SCRSCAN_WORD \
  PATH=/usr/bin:/bin TMPDIR="$base/tmp" "$prefix/bin/dbdef-generate" --scan-only "$app") \
  >"$base/out" 2>&1 || rc=$?
[ "$rc" -eq 0 ] || fail "installed dbdef-generate --scan-only: exit code $rc"
[ -f "$base/used" ] || fail "installed dbdef-generate did not run the scrscan next to it"
for want in "Running: scrscan GEN" "Scan status 0: clean." "    CUSTOMER" "    ORDERS" \
  "field chain from FirstField: 6 4 5 10 8 9 12 7 11"; do
  grep -qF -- "$want" "$base/out" || fail "installed dbdef-generate --scan-only: no \"$want\""
done
if [ "$failures" -ne 0 ]; then
  echo "--- harness output:" >&2
  cat "$base/out" >&2
  exit 1
fi
[ -z "$(ls -A "$base/elsewhere")" ] || fail "the harness wrote into the current directory"
"$prefix/bin/dbdef-generate" --help | grep -q '^Usage: dbdef-generate ' ||
  fail "installed dbdef-generate --help does not name itself"
[ "$("$prefix/bin/dbdef-generate" --version | head -n 1)" = "dbdef-generate (dbtools) $version" ] ||
  fail "installed dbdef-generate --version: \"$("$prefix/bin/dbdef-generate" --version | head -n 1)\""

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "install: prefix and DESTDIR trees complete, installed pipeline scans"
