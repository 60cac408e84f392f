#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a given time:
#   fuzz/run.sh [SECONDS] [TARGET...]     (default 30 seconds, every target)
# A finding (crash, sanitizer report, leak, time-out) fails the run; its input is kept in
# build/fuzz/findings/TARGET/. The corpus grows in build/fuzz/corpus/TARGET/, seeded from
# fuzz/seeds/TARGET/ and the bundled examples. (Every build with tests also replays the
# seeds once, as CTest cases fuzz_seed_TARGET_NAME.)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang++ >/dev/null || { echo "missing: clang (install it with: apt-get install clang)" >&2; exit 1; }
seconds=${1:-30}
shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in build/fuzz/fuzz/fuzz_*; do targets+=("$(basename "$exe" | sed 's/^fuzz_//')"); done
fi
status=0
for t in "${targets[@]}"; do
  corpus="build/fuzz/corpus/$t"
  findings="build/fuzz/findings/$t"
  mkdir -p "$corpus" "$findings"
  if [ -d "fuzz/seeds/$t" ]; then cp -n fuzz/seeds/"$t"/* "$corpus"/ 2>/dev/null || true; fi
  log="build/fuzz/$t.log"
  echo "== $t: ${seconds}s"
  # Inputs up to 20000 bytes: room for a screen of 131 databases or 4096 keys.
  if ! "build/fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=20000 -timeout=10 -rss_limit_mb=2048 \
      -close_fd_mask=3 -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" >"$log" 2>&1; then
    echo "FINDING in $t (see $log and $findings/)"
    tail -n 40 "$log"
    status=1
  fi
  grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$log" | tail -n 2 || true
done
exit $status
