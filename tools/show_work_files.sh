#!/usr/bin/env bash
# Shows the work files of a work directory in readable form: the message log (the
# selection file after scrscan), the database list file, and the screen parameter file
# decoded record by record. Control bytes and bytes above 126 are shown escaped, never raw.
#
#   tools/show_work_files.sh WORKDIR [SCREENCOUNT]
#
# SCREENCOUNT is the number of screens of the run; without it the count is taken from
# the database list file, and when there is none the records are shown undecoded.
set -euo pipefail
export LC_ALL=C

if [ "${1:-}" = --help ] || [ "${1:-}" = -h ]; then
  cat <<EOF
Usage: $0 WORKDIR [SCREENCOUNT]

Shows the work files of the work directory WORKDIR decoded: the message log, the
database list file and the screen parameter file record by record, control bytes
escaped. SCREENCOUNT is the run's number of screens (default: the count in the
database list file).
EOF
  exit 0
fi
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 WORKDIR [SCREENCOUNT]" >&2
  exit 2
fi
work=$1
screens=${2:-}
sel="$work/kte\$\$\$\$\$.tmp"
ktp="$work/ktp\$\$\$\$\$.tmp"
qwd="$work/qwd\$\$\$\$\$.tmp"

# A text file, line by line: the CR of each CR LF dropped, every other control byte shown
# as ^X (cat -v notation), each line indented.
show_text() {
  sed 's/\r$//' "$1" | cat -vT | sed 's/^./    &/'
}

# The message log without its closing byte 26, which is reported in words.
show_message_log() {
  local size last
  size=$(wc -c <"$1")
  last=$(tail -c 1 "$1" | od -An -tu1 | tr -d ' ')
  if [ "$size" -eq 0 ]; then
    echo "    (empty: scrscan did not finish it)"
  elif [ "$last" = 26 ]; then
    if [ "$size" -eq 1 ]; then
      echo "    (no messages; the file holds only its closing Ctrl-Z byte)"
    else
      head -c "$((size - 1))" "$1" | sed 's/\r$//' | cat -vT | sed 's/^./    &/'
      echo "    (followed by the closing Ctrl-Z byte)"
    fi
  else
    show_text "$1"
    echo "    (no closing Ctrl-Z byte: this is still the selection file, scrscan did not run)"
  fi
}

found=0
if [ -f "$sel" ]; then
  found=1
  echo "Message log (kte\$\$\$\$\$.tmp):"
  show_message_log "$sel"
fi

if [ -f "$qwd" ]; then
  found=1
  echo "Database list file (qwd\$\$\$\$\$.tmp):"
  show_text "$qwd"
  if [ -z "$screens" ]; then
    # Line 1 is the database count d; line d + 2 the screen count.
    screens=$(sed 's/\r$//' "$qwd" | awk 'NR == 1 { d = $1 + 0 } NR == d + 2 { print $1 + 0; exit }')
  fi
fi

if [ -f "$ktp" ]; then
  found=1
  size=$(wc -c <"$ktp")
  echo "Screen parameter file (ktp\$\$\$\$\$.tmp): $size bytes, $((size / 122)) records of 122 bytes"
  if [ $((size % 122)) -ne 0 ]; then
    echo "    (the size is not a whole number of records)"
  fi
  od -An -v -tu1 -w122 "$ktp" | awk -v screens="${screens:--1}" '
    function text(k,   n, s, i, c) {  # counted text whose length byte is byte k
      n = $(k + 1); s = ""
      for (i = 1; i <= n && k + i + 1 <= NF; i++) {
        c = $(k + i + 1)
        if (c == 92) s = s "\\\\"
        else if (c >= 32 && c <= 126) s = s sprintf("%c", c)
        else s = s sprintf("\\x%02X", c)
      }
      return s
    }
    function word(k) { return $(k + 1) + 256 * $(k + 2) }
    NF != 122 { printf "    record %d: %d bytes only\n", NR - 1, NF; next }
    NR == 1 {
      printf "    record 0, ParamHeader: Status %d, FirstField %d, DatabaseCount %d, Finished %d\n",
             $1, word(1), word(3), word(5)
      first = word(1)
      next
    }
    screens < 0 {
      line = ""
      for (i = 1; i <= NF; i++) line = line sprintf(" %02X", $i)
      printf "    record %d:%s\n", NR - 1, line
      next
    }
    NR - 1 <= screens {
      flags = ""
      for (i = 1; i <= 26; i++) flags = flags $i
      if (NR == 2) print "    ScreenRecord: Flags[0..25]              FieldCount"
      printf "    record %-3d    %s  %d\n", NR - 1, flags, $27
      next
    }
    {
      if (NR - 1 == screens + 1)
        print "    FieldRecord: DatabaseNo Type Length Decimals BaseLength GroupStart NextField  VarName / InitialValue"
      r = NR - 1
      printf "    record %-3d   %10d %-4s %6d %8d %10d %10d %9d  %s / %s\n",
             r, word(120), text(1), $116, $117, $120, $1, word(117), text(17), text(34)
      next_of[r] = word(117)
      last = r
    }
    END {
      if (screens >= 0 && first > 0) {
        chain = ""; r = first; steps = 0
        while (r != 0 && steps <= last) { chain = chain " " r; r = next_of[r]; steps++ }
        print "    field chain from FirstField:" chain
      }
    }'
fi

if [ "$found" -eq 0 ]; then
  echo "No work files in $work" >&2
  exit 1
fi
