#!/usr/bin/env bash
# Builds the Debian package and checks it: a second build of the same commit from a
# `git archive` in another folder, at another time, in another time zone and with another
# umask gives a byte-identical package; its control fields and files, the installed
# programs unpacked into a temporary root (scrscan on the bundled orders example, the
# harness's scan-only path on both examples), the manual pages under mandoc -T lint, and
# lintian. In CI, as root and where the package is not installed yet, it is also
# installed with apt-get, run, and removed again.
set -euo pipefail
if [ $# -gt 0 ]; then
  if [ "$1" = --help ] || [ "$1" = -h ]; then
    cat <<'EOF'
Usage: tools/package_check.sh

Builds the Debian package (tools/package.sh) and a second one from git archive HEAD
in another folder, time zone and umask, and checks that the two are the same byte for
byte; then the package's control fields and files, its programs unpacked into a
temporary root, its manual pages (mandoc -T lint) and the package (lintian). In CI,
as root, it also installs the package with apt-get, runs it and removes it.
EOF
    exit 0
  fi
  echo "tools/package_check.sh takes no arguments (see tools/package_check.sh --help)" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
prereq_for=package
. tools/prereq.sh
packaging_prereq
export LC_ALL=C

deb=$(tools/package.sh)
echo "Package: $deb"
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
fail() {
  echo "package check: $*" >&2
  exit 1
}

# --- reproducible: a second build of the commit, elsewhere -----------------------------
# Built from the commit's files alone (no .git: the date comes from the archive), in a
# folder of another name and depth. With changes not committed the two builds are of
# different sources, so the first is then made from the commit too.
if git rev-parse --git-dir >/dev/null 2>&1; then
  build_archive() {  # build_archive FOLDER TZ UMASK: prints the path of the package
    mkdir -p "$1"
    git archive HEAD | tar -x -C "$1"
    (cd "$1" && umask "$3" && env -u SOURCE_DATE_EPOCH TZ="$2" tools/package.sh) ||
      fail "the package build from git archive HEAD in $1 failed"
  }
  first=$deb
  if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "Changes not committed: both builds of the reproducibility check are made from HEAD."
    first=$(build_archive "$base/first" UTC 022)
  fi
  second=$(build_archive "$base/second build/src" Pacific/Kiritimati 077)
  if ! cmp "$first" "$second"; then
    mkdir "$base/a" "$base/b"
    dpkg-deb -c "$first" >"$base/a/list"
    dpkg-deb -c "$second" >"$base/b/list"
    diff "$base/a/list" "$base/b/list" >&2 || true
    fail "two builds of $(git rev-parse --short HEAD) differ: $first and $second"
  fi
  echo "Reproducible: a second build of $(git rev-parse --short HEAD) from git archive, in another folder, time zone and umask, is byte for byte the same package."
  rm -rf "$base/first" "$base/second build"
else
  echo "No git work tree: the reproducibility check (a second build of the commit) is skipped."
fi

# --- control fields and contents ------------------------------------------------------
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/package/CMakeCache.txt)
dpkg-deb -I "$deb"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package version is not $version"
dpkg-deb -f "$deb" Depends | grep -q 'libncursesw6' || fail "Depends does not name libncursesw6"
dpkg-deb -c "$deb" | tee "$base/contents"
for f in usr/bin/scrscan usr/bin/dbdef usr/bin/dbdef-generate usr/libexec/dbtools/show-work-files \
  usr/share/man/man1/scrscan.1.gz usr/share/man/man1/dbdef.1.gz \
  usr/share/man/man1/dbdef-generate.1.gz usr/share/doc/dbtools/copyright \
  usr/share/doc/dbtools/changelog.gz usr/share/doc/dbtools/work-files.md \
  usr/share/dbtools/examples/orders/screens.lst usr/share/dbtools/examples/shop/screens.lst; do
  grep -q " \./$f\$" "$base/contents" || fail "the package lacks $f"
done
# The examples are each application's screens.lst and the screens it lists, nothing else
# (no last.inc that a run of the harness left in the checkout).
for app in orders shop; do
  { echo screens.lst; sed -e 's/\r$//' -e '/^#/d' -e '/^$/d' -e 's/$/.ATR/' "examples/$app/screens.lst"; } |
    sort | sed "s|^|usr/share/dbtools/examples/$app/|"
done >"$base/examples.want"
sed -n 's|^-.* \./\(usr/share/dbtools/examples/.*\)$|\1|p' "$base/contents" | sort >"$base/examples.got"
diff "$base/examples.want" "$base/examples.got" >&2 ||
  fail "the package's examples are not the listed files (- listed, + in the package)"

# --- the unpacked programs -------------------------------------------------------------
root=$base/root
dpkg -x "$deb" "$root"
bin=$root/usr/bin
examples=$root/usr/share/dbtools/examples
# No file names the folder it was built in.
src=$(pwd -P)
if built_in=$(grep -rlF -- "$src" "$root"); then
  fail "files of the package name the build folder $src: ${built_in//$'\n'/ }"
fi
"$bin/scrscan" --version
[ "$("$bin/dbdef" --version | head -n 1)" = "dbdef (dbtools) $version" ] || fail "dbdef --version"

work=$base/work
mkdir "$work"
{
  printf '3\r\n%s\\\r\n' "$examples/orders"
  printf '%s\r\n' CUSTSCR ORDSCR ORDSRCH
} >"$work/kte\$\$\$\$\$.tmp"
(cd "$work" && "$bin/scrscan" GEN "$work")
printf '2\r\nCUSTOMER\r\nORDERS\r\n3\r\nCUSTSCR\r\nORDSCR\r\nORDSRCH\r\n%s\\\r\n' "$work" |
  cmp - "$work/qwd\$\$\$\$\$.tmp" || fail "installed scrscan: unexpected database list file"
echo "Installed scrscan on examples/orders: database list file as expected."

for app in orders shop; do
  (cd "$base" && env -u DBTOOLS_BUILD_DIR PATH=/usr/bin:/bin TMPDIR="$base" \
    "$bin/dbdef-generate" --scan-only "$examples/$app") >"$base/$app.log" 2>&1 ||
    { cat "$base/$app.log" >&2; fail "installed dbdef-generate --scan-only $app failed"; }
  grep -E '^Scan status|field chain' "$base/$app.log" | sed "s/^/$app: /"
done

# --- manual pages ----------------------------------------------------------------------
if [ "$have_mandoc" -eq 1 ]; then
  for page in "$root"/usr/share/man/man1/*.1.gz; do
    lint=$(zcat "$page" | mandoc -T lint -W style 2>&1 |
      grep -v -e 'referenced manual not found' -e 'outdated mandoc.db' || true)
    [ -z "$lint" ] || fail "mandoc -T lint ${page##*/}:"$'\n'"$lint"
  done
  echo "mandoc -T lint: the three manual pages are clean."
else
  echo "mandoc is missing: the manual pages are not linted."
fi

# --- lintian ---------------------------------------------------------------------------
if [ "$have_lintian" -eq 1 ]; then
  echo "lintian $deb:"
  # lintian ends non-zero on an error tag; infos are shown but do not count.
  lintian -I --pedantic "$deb" 2>&1 | grep -v 'running with root privileges' || true
  lintian "$deb" >/dev/null 2>&1 || fail "lintian reports errors (above)"
else
  echo "lintian is missing: the package is not checked by it."
fi

# --- install and remove, on a CI machine -----------------------------------------------
if [ -n "${CI:-}" ] && [ "$(id -u)" -eq 0 ] && ! dpkg -s dbtools >/dev/null 2>&1; then
  abs=$(readlink -f "$deb")
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$abs" >"$base/apt.log" 2>&1 ||
    { cat "$base/apt.log" >&2; fail "apt-get install $abs failed"; }
  (cd "$base" && TMPDIR="$base" dbdef-generate --scan-only /usr/share/dbtools/examples/orders) \
    >"$base/sys.log" 2>&1 || { cat "$base/sys.log" >&2; fail "installed dbdef-generate failed"; }
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq dbtools >"$base/apt.log" 2>&1 ||
    { cat "$base/apt.log" >&2; fail "apt-get remove dbtools failed"; }
  for f in /usr/bin/scrscan /usr/bin/dbdef /usr/bin/dbdef-generate /usr/share/doc/dbtools /usr/share/dbtools; do
    [ ! -e "$f" ] || fail "apt-get remove left $f"
  done
  echo "apt-get install and remove: clean."
fi
echo "Package check passed: $deb"
