#!/usr/bin/env bash
# Plays the program generator's part for one application folder: writes the selection
# file into a new work directory, runs scrscan there, shows its messages, writes the
# parameter file, runs dbdef in this terminal and shows the include file it wrote.
#
#   tools/generate.sh [--scan-only] APPDIR [INCLUDEFILE]
#
# APPDIR holds the screen attribute files NAME.ATR and screens.lst, the list of the
# application's screens (one name a line; blank lines and lines starting with # are
# ignored). INCLUDEFILE is the include file for dbdef to write; by default dbdef.inc in
# the work directory. With --scan-only the run stops after scrscan and shows every
# work file decoded. The work directory is removed when the run ends, however it ends;
# an INCLUDEFILE outside it stays.
#
# Environment:
#   DBTOOLS_BUILD_DIR  build folder holding scrscan/scrscan and dbdef/dbdef
#                      (default: build/default of this checkout)
#   SCRSCAN, DBDEF     the two programs, when they lie elsewhere
#   SCRSCAN_WORD       the launcher word (default: the build's SCRSCAN_LAUNCHER_WORD, else GEN)
#   TMPDIR             where the work directory is made (default /tmp)
#
# Exit code: 0 when dbdef wrote the include file (or, with --scan-only, when the scan
# had no fatal error); 1 to 8 dbdef's error number; 9 dbdef refused the display;
# 10 wrong use or a missing program or file; 11 scrscan stopped at a fatal error;
# 12 no terminal, or one smaller than 80x25; 13 dbdef ended abnormally.
set -euo pipefail
# The script handles bytes in the C locale; the programs run in the caller's locale,
# which decides how dbdef draws its frames.
if [ -n "${LC_ALL+set}" ]; then
  caller_locale=(env "LC_ALL=$LC_ALL")
else
  caller_locale=(env -u LC_ALL)
fi
export LC_ALL=C

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
SEL='kte$$$$$.tmp'
KTP='ktp$$$$$.tmp'
QWD='qwd$$$$$.tmp'

die() {  # die CODE MESSAGE...
  local code=$1
  shift
  printf '%s\n' "$@" >&2
  exit "$code"
}

show_text() {  # a text file with its CR LF ends dropped and control bytes escaped
  sed 's/\r$//' "$1" | cat -vT | sed 's/^./    &/'
}

# Line count and whether every line ends in CR LF, in words.
line_ends() {
  local lines crlf
  lines=$(wc -l <"$1")
  crlf=$(grep -c $'\r$' "$1" || true)
  if [ "$lines" -eq "$crlf" ] && [ "$(tail -c 1 "$1" | od -An -tu1 | tr -d ' ')" = 10 ]; then
    echo "$lines lines, each ending in CR LF"
  else
    echo "$lines lines, not all of them ending in CR LF"
  fi
}

scan_only=0
if [ "${1:-}" = --scan-only ]; then
  scan_only=1
  shift
fi
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  die 10 "usage: tools/generate.sh [--scan-only] APPDIR [INCLUDEFILE]"
fi

# --- the programs and the launcher word ---------------------------------------------
build=${DBTOOLS_BUILD_DIR:-$root/build/default}
scrscan=${SCRSCAN:-$build/scrscan/scrscan}
dbdef=${DBDEF:-$build/dbdef/dbdef}
[ -x "$scrscan" ] || die 10 "scrscan not found at $scrscan" \
  "Build it first: tools/example.sh does, or cmake --preset default && cmake --build --preset default"
if [ "$scan_only" -eq 0 ] && [ ! -x "$dbdef" ]; then
  die 10 "dbdef not found at $dbdef" \
    "Build it first: tools/example.sh does, or cmake --preset default && cmake --build --preset default"
fi
word=${SCRSCAN_WORD:-}
if [ -z "$word" ] && [ -f "$build/CMakeCache.txt" ]; then
  word=$(sed -n 's/^SCRSCAN_LAUNCHER_WORD:[A-Z]*=//p' "$build/CMakeCache.txt")
fi
word=${word:-GEN}

# --- the application ------------------------------------------------------------------
# The programs read "\" as a folder separator, so no path handed to them may contain one.
[ -d "$1" ] || die 10 "no such application folder: $1"
app=$(cd "$1" && pwd -P)
case $app in *\\*) die 10 "the application folder's path contains a backslash: $app" ;; esac
[ -f "$app/screens.lst" ] || die 10 "no screens.lst in $app" \
  "It lists the application's screens, one name a line (see docs/harness.md)."
screens=()
lineno=0
while IFS= read -r line || [ -n "$line" ]; do
  lineno=$((lineno + 1))
  line=${line%$'\r'}
  case $line in '' | '#'*) continue ;; esac
  case $line in
    *[[:space:][:cntrl:]/\\.*?]* | ?????????*)
      die 10 "screens.lst line $lineno: \"$(printf "%s" "$line" | cat -v)\" is not a screen name" \
        "(1 to 8 characters, no blanks, dots, slashes or backslashes)"
      ;;
  esac
  screens+=("$line")
done <"$app/screens.lst"
[ "${#screens[@]}" -le 36 ] || die 10 "screens.lst lists ${#screens[@]} screens; at most 36 fit"

include=
if [ $# -eq 2 ]; then
  include=$2
  case $include in /*) ;; *) include=$PWD/$include ;; esac
  case $include in *\\*) die 10 "the include file's path contains a backslash: $include" ;; esac
fi

# --- work directory and selection file ------------------------------------------------
work=$(mktemp -d "${TMPDIR:-/tmp}/dbtools.XXXXXX")
# The work directory goes with the run: at any exit, and at a signal (which then exits).
trap 'rm -rf -- "$work"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
work=$(cd "$work" && pwd -P)
case $work in *\\*) die 10 "the work directory's path contains a backslash: $work" ;; esac
include=${include:-$work/dbdef.inc}
param=$work/dbdef.par

{
  printf '%s\r\n' "${#screens[@]}" "$app\\"
  [ "${#screens[@]}" -eq 0 ] || printf '%s\r\n' "${screens[@]}"
} >"$work/$SEL"
echo "Work directory: $work (removed at the end of the run)"
echo "Selection file ($SEL):"
show_text "$work/$SEL"

# --- scrscan --------------------------------------------------------------------------
echo
echo "Running: scrscan $word <work directory>\\   (in the work directory)"
rc=0
(cd "$work" && "${caller_locale[@]}" "$scrscan" "$word" "$work\\") 2>"$work/scrscan.stderr" || rc=$?
if [ -s "$work/scrscan.stderr" ]; then
  echo "scrscan said on standard error:"
  show_text "$work/scrscan.stderr"
fi
[ "$rc" -eq 0 ] || die 13 "scrscan ended with exit code $rc (it always ends with 0 when it runs to its end)."
if [ ! -f "$work/$KTP" ]; then
  die 11 "scrscan wrote no screen parameter file." \
    "It ignores a run whose launcher word differs from its own: this run passed \"$word\" (set SCRSCAN_WORD to change it)."
fi

status=$(od -An -tu1 -N1 "$work/$KTP" | tr -d ' ')
finished=$(od -An -tu2 -j5 -N2 --endian=little "$work/$KTP" | tr -d ' ')
echo "Message log ($SEL after scrscan):"
size=$(wc -c <"$work/$SEL")
if [ "$size" -le 1 ]; then
  echo "    (no messages)"
else
  head -c "$((size - 1))" "$work/$SEL" | sed 's/\r$//' | cat -vT | sed 's/^./    &/'
fi
[ "${finished:-0}" = 1 ] || die 11 "scrscan did not finish its run (the screen parameter file's header is not final)."
case $status in
  0) echo "Scan status 0: clean." ;;
  1) echo "Scan status 1: warnings (above); the run goes on." ;;
  2) die 11 "Scan status 2: a fatal error (above). dbdef is not started." ;;
  *) die 11 "Scan status $status is not one scrscan writes." ;;
esac
[ -f "$work/$QWD" ] || die 11 "scrscan wrote no database list file ($QWD)."
echo "Database list file ($QWD):"
show_text "$work/$QWD"

if [ "$scan_only" -eq 1 ]; then
  echo
  "$root/tools/show_work_files.sh" "$work" "${#screens[@]}" | sed -n '/^Screen parameter file/,$p'
  exit 0
fi

# --- parameter file and terminal --------------------------------------------------------
printf '%s\r\n' "$work\\" >"$param"
echo "Parameter file (dbdef.par):"
show_text "$param"

if ! size=$( (stty size </dev/tty) 2>/dev/null); then
  die 12 "There is no terminal: dbdef is interactive and needs a terminal of at least 80x25." \
    "Run this command in a terminal window."
fi
read -r rows cols <<<"$size"
if [ "${rows:-0}" -lt 25 ] || [ "${cols:-0}" -lt 80 ]; then
  die 12 "This terminal has $cols columns and $rows rows; dbdef needs at least 80 columns and 25 rows." \
    "Make the window larger (or the font smaller) and run the command again."
fi

# --- dbdef ----------------------------------------------------------------------------
echo
echo "Running: dbdef <include file> <parameter file>"
rc=0
(cd "$work" && "${caller_locale[@]}" "$dbdef" "$include" "$param") >"$work/dbdef.stdout" 2>"$work/dbdef.stderr" </dev/tty || rc=$?
echo "dbdef ended with exit code $rc."
if [ -s "$work/dbdef.stdout" ]; then
  echo "dbdef wrote on standard output:"
  show_text "$work/dbdef.stdout"
fi
if [ -s "$work/dbdef.stderr" ]; then
  echo "dbdef wrote on standard error:"
  show_text "$work/dbdef.stderr"
fi

if [ "$rc" -eq 0 ] && grep -q 'Invalid mode' "$work/dbdef.stdout"; then
  die 9 "dbdef refused the display (reason above)."
fi

case $rc in
  0) what="" ;;
  1) what="it could not read the parameter file or the database list file" ;;
  2) what="the screen parameter file is missing or does not list as many databases as the database list file" ;;
  3) what="it could not create the include file" ;;
  4) what="it was not started with two arguments" ;;
  5) what="a database has only memo fields" ;;
  6) what="writing the include file failed" ;;
  7) what="the screens name no database" ;;
  8) what="the definition was abandoned" ;;
  *) die 13 "dbdef ended abnormally (exit code $rc)." ;;
esac

if [ ! -e "$include" ]; then
  [ "$rc" -ne 0 ] || die 13 "dbdef ended with exit code 0 but left no include file at $include"
  echo "No include file: dbdef showed its message on the screen ($what)."
  exit "$rc"
fi
echo "Include file $include ($(line_ends "$include")):"
if [ -s "$include" ]; then
  show_text "$include"
else
  echo "    (empty)"
fi
if [ "$rc" -ne 0 ]; then
  if [ -s "$include" ]; then
    echo "dbdef stopped with error $rc: $what. The code generator stops at the <<STOP>> line."
  else
    echo "dbdef stopped with error $rc: $what. It showed the message on the screen."
  fi
fi
exit "$rc"
