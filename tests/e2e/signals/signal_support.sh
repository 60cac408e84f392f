# Sourced by the signal tables: the bundled example's work files made afresh in $run for
# every signalled run, with the worked example as PREVIOUS and a former definition in
# out.inc; the three include files a run may end with in $tmp.
#   signal_setup SCRSCAN ATRDIR   (once, with $tmp set)
#   fresh                         (before each run, with $run set)
signal_setup() {
  sig_scrscan=$1
  seed=$tmp/seed
  mkdir -p "$seed/app"
  local s
  for s in CUSTSCR ORDSCR ORDSRCH; do cp "$2/$s.ATR" "$seed/app/"; done
  expected_27 >"$tmp/new.inc"
  printf '%s\r\n' '<<**>>' '<<SET dbf1scr1=OLDSCR>>' '<<SET dbfname1=OLD>>' >"$tmp/former.inc"
  printf '%s\r\n' ' Database definition aborted by user.' '<<STOP>>' >"$tmp/error8.inc"
}
fresh() {
  rm -rf "$run"
  cp -r "$seed" "$run"
  printf '%s\r\n' 3 "$run/app\\" CUSTSCR ORDSCR ORDSRCH >"$run/kte\$\$\$\$\$.tmp"
  (cd "$run" && "$sig_scrscan" GEN "$run\\") || { echo "scrscan failed" >&2; exit 1; }
  printf '%s\r\n' "$run\\" >"$run/dbdef.par"
  cp "$tmp/new.inc" "$run/prev.inc"
  cp "$tmp/former.inc" "$run/out.inc"
}
