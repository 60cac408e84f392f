#!/usr/bin/env bash
# Plays the program generator's part for one application folder: writes the selection
# file into a new work directory, runs scrscan there, shows its messages, writes the
# parameter file, runs dbdef in this terminal and shows the include file it wrote.
#
#   tools/generate.sh [--scan-only] [--reuse | --from PREVIOUS] [--batch] APPDIR [INCLUDEFILE]
#   tools/generate.sh --help | --version
#
# Installed, it is dbdef-generate, and finds scrscan and dbdef next to itself.
#
# APPDIR holds the screen attribute files NAME.ATR and screens.lst, the list of the
# application's screens (one name a line; blank lines and lines starting with # are
# ignored). INCLUDEFILE is the include file for dbdef to write; by default dbdef.inc in
# the work directory. With --scan-only the run stops after scrscan and shows every
# work file decoded. The work directory is removed when the run ends, however it ends;
# an INCLUDEFILE outside it stays. After dbdef has written an include file, a copy of it
# is kept as APPDIR/last.inc. --reuse starts dbdef from that file (dbdef --from), --from
# PREVIOUS from another one; --batch (with either) regenerates without a terminal.
#
# Environment:
#   DBTOOLS_BUILD_DIR  build folder holding scrscan/scrscan and dbdef/dbdef (default: in
#                      a checkout build/default; installed, the folder of this script)
#   SCRSCAN, DBDEF     the two programs, when they lie elsewhere
#   SCRSCAN_WORD       the launcher word (default: the one scrscan --version names, else GEN)
#   TMPDIR             where the work directory is made (default /tmp)
#   DBTOOLS_LAST_INCLUDE  where the copy of the last include file is kept and --reuse
#                      finds it (default APPDIR/last.inc)
#
# Exit codes: see --help, the one table of them (dbdef-generate(1) and docs/harness.md
# repeat it).
set -euo pipefail
# The script handles bytes in the C locale; the programs run in the caller's locale,
# which decides how dbdef draws its frames.
if [ -n "${LC_ALL+set}" ]; then
  caller_locale=(env "LC_ALL=$LC_ALL")
else
  caller_locale=(env -u LC_ALL)
fi
export LC_ALL=C

# Empty in the checkout. The install fills in the folder of the helper scripts, relative
# to the folder of this script, and the programs are then looked for next to it.
installed_helpers=
self=$(readlink -f "${BASH_SOURCE[0]}")
here=$(dirname "$self")
if [ -n "$installed_helpers" ]; then
  name=${self##*/}
  show_work_files=$here/$installed_helpers/show-work-files
  see="See $name(1)."
  build_hint="Install the dbtools package: it puts scrscan and dbdef next to $name."
else
  name=tools/generate.sh
  show_work_files=$here/show_work_files.sh
  see="See docs/harness.md."
  build_hint="Build it first: tools/example.sh does, or cmake --preset default && cmake --build --preset default"
fi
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

usage="usage: $name [--scan-only] [--reuse | --from PREVIOUS] [--batch] APPDIR [INCLUDEFILE]
       $name --show APPDIR"
# Empty in the checkout, where the version is the CMake project's; the install fills it in.
installed_version=
show_version() {
  local v=$installed_version
  [ -n "$v" ] || v=$(sed -n 's/^  VERSION \([0-9.]*\)$/\1/p' "$here/../CMakeLists.txt" 2>/dev/null | head -n 1)
  echo "$name (dbtools) ${v:-unknown}"
  echo "Copyright (c) 2026 the dbtools authors. MIT License."
}
show_help() {
  cat <<EOF
Usage: $name [--scan-only] [--reuse | --from PREVIOUS] [--batch] APPDIR [INCLUDEFILE]
       $name --show APPDIR
       $name --help | --version

Plays the program generator's part for the application folder APPDIR (its
screen attribute files NAME.ATR and screens.lst, the list of its screens):
writes the selection file into a new work directory, runs scrscan there and
shows its messages, then runs dbdef in this terminal and shows the include file
it wrote (INCLUDEFILE, by default dbdef.inc in the work directory). The work
directory is removed when the run ends. After dbdef wrote the include file, a
copy is kept as APPDIR/last.inc (or, when APPDIR cannot be written, under
\${XDG_STATE_HOME:-\$HOME/.local/state}/dbtools/).

Options:
  --scan-only      stop after scrscan and show every work file decoded
  --reuse          start dbdef from APPDIR/last.inc (dbdef --from), the copy
                   kept after the last run in which dbdef wrote an include file
  --from PREVIOUS  start dbdef from the earlier include file PREVIOUS
  --batch          with --reuse or --from: run dbdef --batch, with no terminal
  --show           print the outline of the kept include file (dbdef --show)
  --help           print this help and exit
  --version        print the version and exit

Exit codes:
  0   dbdef wrote the include file; with --scan-only, the scan had no fatal
      error.
  1 to 8  dbdef's error number, its line on standard error shown above: do what
      dbdef --help says for that number.
  9   dbdef refused the display ("Invalid mode", the reason shown): set TERM to
      a terminal type that terminfo knows and use a window of at least 80x25.
  10  Wrong use: no such folder, no screens.lst, a bad screen name, a program
      not found (the message says which): correct the command line or the
      folder, or build the programs.
  11  scrscan stopped at a fatal error, or left no usable work files (the
      message log is shown): correct the screens it names, or the launcher word
      (SCRSCAN_WORD).
  12  No terminal, or one smaller than 80x25: run it in a terminal window of at
      least 80x25, or regenerate without one (--reuse --batch).
  13  A program ended abnormally (a signal, or an exit code it never gives):
      run again; if it repeats, report the output above.
  14  --batch: not every answer of the earlier include file was found, or it is
      no whole definition (dbdef's 9; each is listed above): run without
      --batch and answer the questions that are left.
  15  dbdef could not keep the former definition (dbdef's 10); the include file
      was not touched: make its folder writable, or make room, and run again.
  16  Another run is using the work folder (scrscan's 1 or dbdef's 11): wait
      for it to end, or end it, then run again.
  17  --show: the kept include file holds the error text of a failed run
      (dbdef's 12): run the definition again.
  18  --show: there is no kept include file, or it is not one (dbdef's 13): run
      the definition once, so that one is kept.
$see
EOF
}
# --help and --version anywhere on the command line, but not after "--" (the word after
# --from is its file, whatever it looks like).
for ((i = 1; i <= $#; i++)); do
  case ${!i} in
    --help) show_help; exit 0 ;;
    --version) show_version; exit 0 ;;
    --from) i=$((i + 1)) ;;
    --) break ;;
  esac
done
scan_only=0 reuse=0 batch=0 previous= show=0
while [ $# -gt 0 ]; do
  case $1 in
    --show) show=1 ;;
    --scan-only) scan_only=1 ;;
    --reuse) reuse=1 ;;
    --batch) batch=1 ;;
    --from)
      [ $# -ge 2 ] || die 10 "$usage"
      previous=$2
      shift
      ;;
    --) shift; break ;;
    --*) die 10 "unknown option $1" "$usage" ;;
    *) break ;;
  esac
  shift
done
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  die 10 "$usage"
fi
if [ "$show" -eq 1 ] && { [ $# -ne 1 ] || [ "$scan_only$reuse$batch" != 000 ] || [ -n "$previous" ]; }; then
  die 10 "--show takes the application folder alone" "$usage"
fi
[ "$reuse" -eq 0 ] || [ -z "$previous" ] || die 10 "--reuse and --from both name the earlier include file: give one" "$usage"
if [ "$batch" -eq 1 ] && [ "$reuse" -eq 0 ] && [ -z "$previous" ]; then
  die 10 "--batch takes the answers from an earlier include file: give --reuse or --from PREVIOUS" "$usage"
fi

# --- the programs and the launcher word ---------------------------------------------
# A program named in the environment, else the build folder's, else (installed) the one
# next to this script or on PATH.
find_program() {  # find_program NAME OVERRIDE
  if [ -n "$2" ]; then
    echo "$2"
  elif [ -n "${DBTOOLS_BUILD_DIR:-}" ]; then
    echo "$DBTOOLS_BUILD_DIR/$1/$1"
  elif [ -z "$installed_helpers" ]; then
    echo "$here/../build/default/$1/$1"
  elif [ -x "$here/$1" ]; then
    echo "$here/$1"
  else
    command -v "$1" || echo "$here/$1"
  fi
}
scrscan=$(find_program scrscan "${SCRSCAN:-}")
dbdef=$(find_program dbdef "${DBDEF:-}")
[ -x "$scrscan" ] || die 10 "scrscan not found at $scrscan" "$build_hint"
if [ "$scan_only" -eq 0 ] && [ ! -x "$dbdef" ]; then
  die 10 "dbdef not found at $dbdef" "$build_hint"
fi
# scrscan names its launcher word in its --version; one that does not know the option
# takes it for a wrong launcher word and prints nothing.
word=${SCRSCAN_WORD:-}
if [ -z "$word" ]; then
  word=$("$scrscan" --version 2>/dev/null </dev/null | sed -n 's/^Launcher word: //p' | head -n 1) || word=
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

# --- where the last include file is kept -----------------------------------------------
# In the application folder, unless that is not writable or is the installed package's
# data: then in the user's state folder, one folder per application, keyed by its real path.
state_last=${XDG_STATE_HOME:-${HOME:-/nonexistent}/.local/state}/dbtools/$(basename "$app")-$(printf '%s' "$app" | sha256sum | cut -c1-16)/last.inc
app_last=$app/last.inc
keep_in_app=1
[ -w "$app" ] || keep_in_app=0
for data in /usr/share/dbtools /usr/share/doc/dbtools "$here/../share/dbtools"; do
  [ -n "$installed_helpers" ] || [ "$data" != "$here/../share/dbtools" ] || continue
  [ -d "$data" ] || continue
  data=$(cd "$data" && pwd -P)
  case $app/ in "$data"/*) keep_in_app=0 ;; esac
done
if [ -n "${DBTOOLS_LAST_INCLUDE:-}" ]; then
  last=$DBTOOLS_LAST_INCLUDE
  found_last=$last
elif [ "$keep_in_app" -eq 1 ]; then
  last=$app_last
  found_last=$app_last
  [ -f "$found_last" ] || found_last=$state_last
else
  last=$state_last
  found_last=$app_last
  [ -f "$found_last" ] || found_last=$state_last
fi
if [ "$show" -eq 1 ]; then
  # The outline of the kept include file, wherever it is kept.
  [ -f "$found_last" ] || die 18 "no kept include file for $app (looked for $app_last and $state_last)" \
    "It is kept after a run in which dbdef wrote the include file: run the definition once."
  echo "Kept include file: $found_last" >&2
  rc=0
  "${caller_locale[@]}" "$dbdef" --show "$found_last" || rc=$?
  case $rc in
    0) exit 0 ;;
    12) die 17 "The kept include file holds the error text of a failed run (above)." ;;
    13) die 18 "The kept include file is not an include file (the reason is above)." ;;
    *) die 13 "dbdef ended abnormally (exit code $rc)." ;;
  esac
fi
if [ "$reuse" -eq 1 ]; then
  previous=$found_last
  [ -f "$previous" ] || die 10 "no earlier include file $previous" \
    "It is kept there after a run in which dbdef wrote the include file: run once without --reuse."
fi
if [ -n "$previous" ]; then
  case $previous in /*) ;; *) previous=$PWD/$previous ;; esac
  case $previous in *\\*) die 10 "the earlier include file's path contains a backslash: $previous" ;; esac
  [ -f "$previous" ] || die 10 "no earlier include file $previous"
fi
from=()
[ -z "$previous" ] || from=(--from "$previous")
[ "$batch" -eq 0 ] || from=(--batch "${from[@]}")

include=
if [ $# -eq 2 ]; then
  include=$2
  case $include in /*) ;; *) include=$PWD/$include ;; esac
  case $include in *\\*) die 10 "the include file's path contains a backslash: $include" ;; esac
  # The kept include file holds the answers --reuse starts from: a run never writes into it.
  for kept in "$last" "$found_last" "$app_last" "$state_last"; do
    if [ "$include" = "$kept" ] || { [ -e "$include" ] && [ "$include" -ef "$kept" ]; }; then
      die 10 "the include file $include is the kept last include file; name another one" \
        "The harness keeps the last include file there for --reuse."
    fi
  done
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
if [ "$rc" -eq 1 ]; then
  die 16 "scrscan did not scan: another run is using the work folder $work." \
    "Wait for the other run to end, or end it, then run this command again."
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
  "$show_work_files" "$work" "${#screens[@]}" | sed -n '/^Screen parameter file/,$p'
  exit 0
fi

# --- parameter file and terminal --------------------------------------------------------
printf '%s\r\n' "$work\\" >"$param"
echo "Parameter file (dbdef.par):"
show_text "$param"

if [ "$batch" -eq 1 ]; then
  :  # no terminal needed
elif ! size=$( (stty size </dev/tty) 2>/dev/null); then
  die 12 "There is no terminal: dbdef is interactive and needs a terminal of at least 80x25." \
    "Run this command in a terminal window."
fi
[ "$batch" -eq 1 ] || read -r rows cols <<<"$size"
if [ "$batch" -eq 0 ] && { [ "${rows:-0}" -lt 25 ] || [ "${cols:-0}" -lt 80 ]; }; then
  die 12 "This terminal has $cols columns and $rows rows; dbdef needs at least 80 columns and 25 rows." \
    "Make the window larger (or the font smaller) and run the command again."
fi

# --- dbdef ----------------------------------------------------------------------------
echo
rc=0
if [ "$batch" -eq 1 ]; then
  echo "Running: dbdef --batch --from $previous <include file> <parameter file>   (no terminal)"
  (cd "$work" && "${caller_locale[@]}" "$dbdef" "${from[@]}" "$include" "$param") >"$work/dbdef.stdout" 2>"$work/dbdef.stderr" </dev/null || rc=$?
else
  if [ -n "$previous" ]; then
    echo "Running: dbdef --from $previous <include file> <parameter file>"
  else
    echo "Running: dbdef <include file> <parameter file>"
  fi
  (cd "$work" && "${caller_locale[@]}" "$dbdef" "${from[@]}" "$include" "$param") >"$work/dbdef.stdout" 2>"$work/dbdef.stderr" </dev/tty || rc=$?
fi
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
  9) what="not every answer of the earlier include file was found (listed above)" ;;
  10) die 15 "dbdef could not keep the former definition of $include as a copy beside it (reason above); it left the include file as it was." \
    "Make room or give write access in the include file's folder, or move the file away, and run the command again." ;;
  11) die 16 "dbdef did not start: another run is using the work folder $work." \
    "Wait for the other run to end, or end it, then run this command again." ;;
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
if [ "$rc" -eq 0 ]; then
  # The application's last include file, for the next run's --reuse: replaced whole.
  mkdir -p -- "$(dirname "$last")" 2>/dev/null || true
  if cp "$include" "$last.tmp$$" 2>/dev/null && mv -f "$last.tmp$$" "$last"; then
    echo "Kept as $last (tools/generate.sh --reuse [--batch] uses it)."
  else
    rm -f "$last.tmp$$"
    echo "Could not keep a copy as $last; --reuse will not find it." >&2
  fi
fi
[ "$rc" -ne 9 ] || exit 14
exit "$rc"
