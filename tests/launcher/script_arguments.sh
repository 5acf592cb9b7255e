#!/usr/bin/env bash
# scripts/run and scripts/test given a command line that cannot run: one clear line on the
# error output, status 2, nothing on the standard output, and nothing set up or built (the
# tools that would do it are stand-ins here that note any call).
# Usage: script_arguments.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/stubs" "$work/folder"
for tool in cmake ninja make apt-get sudo dpkg-query; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\nexit 1\n' "$tool" "$work" >"$work/stubs/$tool"
  chmod +x "$work/stubs/$tool"
done
mkfifo "$work/pipe"
cp "$source_dir/examples/three-pockets.syp" "$work/results.syp"
printf 'part p\n' >"$work/renamed.syp"  # a part file, whatever its name
failures=0

# expect DIR EXPECTED_LINE SCRIPT ARGS...: run from DIR.
expect() {
  local dir=$1 expected=$2
  shift 2
  local out err status
  out=$(cd "$dir" && PATH="$work/stubs:$PATH" WB_BUILD_DIR="$work/build" timeout 20 \
    "$@" 2>"$work/err" </dev/null)
  status=$?
  err=$(cat "$work/err")
  if [ "$status" != 2 ] || [ "$err" != "$expected" ] || [ -n "$out" ]; then
    echo "FAIL: $* (in $dir)" >&2
    echo "  status $status, expected 2" >&2
    echo "  error output: $err" >&2
    echo "  expected:     $expected" >&2
    [ -z "$out" ] || echo "  standard output: $out" >&2
    failures=$((failures + 1))
  fi
}

run="$source_dir/scripts/run"
hint="(scripts/run --help)"
expect "$source_dir" "scripts/run: unknown option --bogus $hint" "$run" --bogus
expect "$source_dir" "scripts/run: unknown option -x $hint" "$run" -x
expect "$source_dir" "scripts/run: unknown option --bogus $hint" "$run" --standalone --bogus
expect "$source_dir" "scripts/run: an empty file name $hint" "$run" ""
expect "$source_dir" "scripts/run: no such file: missing.part $hint" "$run" missing.part
expect "$source_dir" "scripts/run: no such file: missing.syp $hint" "$run" --standalone missing.syp
expect "$source_dir" "scripts/run: one file at most: a.part and b.part $hint" "$run" a.part b.part
expect "$source_dir" "scripts/run: examples/three-pockets.syp is a results file: open it with scripts/run --standalone examples/three-pockets.syp $hint" \
  "$run" examples/three-pockets.syp
expect "$source_dir" "scripts/run: not a results file: examples/demo-mm.part $hint" \
  "$run" --standalone examples/demo-mm.part
# Files named from another folder are found there.
expect "$work" "scripts/run: results.syp is a results file: open it with scripts/run --standalone results.syp $hint" \
  "$run" results.syp
expect "$work" "scripts/run: not a results file: renamed.syp $hint" "$run" --standalone renamed.syp
expect "$work" "scripts/run: no such file: examples/demo-mm.part $hint" "$run" examples/demo-mm.part
# Neither waited on nor read.
expect "$work" "scripts/run: not a regular file: pipe $hint" "$run" pipe
expect "$work" "scripts/run: not a regular file: folder $hint" "$run" --standalone folder

test="$source_dir/scripts/test"
expect "$source_dir" "scripts/test: unknown option --bogus (scripts/test --help)" "$test" --bogus
expect "$source_dir" "scripts/test: one REGEX at most (scripts/test --help)" "$test" a b

# The help, at once: it says what the offscreen run computes.
help=$(PATH="$work/stubs:$PATH" "$run" --help) || {
  echo "FAIL: scripts/run --help" >&2
  failures=$((failures + 1))
}
case "$help" in
  *"computes all nine strategies of every pocket"*) ;;
  *)
    echo "FAIL: scripts/run --help does not say it computes all nine strategies" >&2
    failures=$((failures + 1))
    ;;
esac

if [ -s "$work/calls" ]; then
  echo "FAIL: set up or built for a command line that cannot run:" >&2
  cat "$work/calls" >&2
  failures=$((failures + 1))
fi
[ ! -e "$work/build" ] || {
  echo "FAIL: a build folder was made" >&2
  failures=$((failures + 1))
}
[ "$failures" = 0 ] || exit 1
echo "scripts/run and scripts/test refuse every bad command line at once"
