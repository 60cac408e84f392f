#!/usr/bin/env bash
# --help of every tools/*.sh script: the usage on standard output, exit code 0, nothing
# on standard error, nothing built or made in the current directory, at once; and the
# harness's --version, which names the project version, also among other options.
#
#   tool_help_test.sh SOURCE_DIR VERSION
set -euo pipefail
export LC_ALL=C
src=${1:?source folder} version=${2:?version}
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

mkdir "$base/cwd"
for script in "$src"/tools/*.sh; do
  name=tools/${script##*/}
  rc=0
  (cd "$base/cwd" && timeout 10 bash "$script" --help </dev/null >"$base/out" 2>"$base/err") || rc=$?
  [ "$rc" -eq 0 ] || fail "$name --help: exit code $rc"
  [ ! -s "$base/err" ] || fail "$name --help: standard error: $(head -c 300 "$base/err")"
  head -n 1 "$base/out" | grep -q '^Usage: ' || fail "$name --help: the first line is not its usage: $(head -n 1 "$base/out")"
  [ -z "$(ls -A "$base/cwd")" ] || fail "$name --help: made $(ls -A "$base/cwd") in the current directory"
  rm -rf "${base:?}/cwd" && mkdir "$base/cwd"
done

# The harness: --version and --help anywhere; a word after --from is a file.
cases=(
  "--version|tools/generate.sh (dbtools) $version"
  "--scan-only --version|tools/generate.sh (dbtools) $version"
  "--reuse --batch --help|Usage: tools/generate.sh [--scan-only] [--reuse | --from PREVIOUS] [--batch] APPDIR [INCLUDEFILE]"
  "examples/orders --help|Usage: tools/generate.sh [--scan-only] [--reuse | --from PREVIOUS] [--batch] APPDIR [INCLUDEFILE]"
)
for c in "${cases[@]}"; do
  args=${c%%|*} first=${c#*|}
  rc=0
  # shellcheck disable=SC2086  # the words of a case are its arguments
  (cd "$base/cwd" && bash "$src/tools/generate.sh" $args </dev/null >"$base/out" 2>"$base/err") || rc=$?
  [ "$rc" -eq 0 ] || fail "generate.sh $args: exit code $rc"
  [ "$(head -n 1 "$base/out")" = "$first" ] || fail "generate.sh $args: first line \"$(head -n 1 "$base/out")\""
done
rc=0
(cd "$base/cwd" && bash "$src/tools/generate.sh" --from --help "$base/none" </dev/null >"$base/out" 2>&1) || rc=$?
[ "$rc" -eq 10 ] || fail "generate.sh --from --help DIR: exit code $rc, not 10 (wrong use)"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "tools: every script answers --help; the harness answers --version"
