#!/usr/bin/env bash
# What scripts/setup, scripts/build, scripts/test and scripts/run do before the long work, with
# stand-ins for the tools and the programs that note every call: nothing is installed when
# every package is, a configured folder is not configured again without options, a test
# pattern that names no test fails before the build, `scripts/build --help` builds nothing,
# the offscreen demo runs on copies of the plug-in (the settings beside the built one stay as
# they were), and a standalone run whose program failed is not reported as run.
# Usage: script_steps.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stubs=$work/stubs
mkdir "$stubs"
calls=$work/calls
# Every package installed; cmake, ninja and ctest do nothing but note the call (ctest lists no
# test); apt-get and sudo must never be called.
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/sh
echo "dpkg-query" >> "$CALLS"
for a in "$@"; do case "$a" in -*) ;; *) echo "$a install ok installed" ;; esac; done
STUB
for tool in cmake ninja apt-get sudo; do
  printf '#!/bin/sh\necho "%s $*" >> "$CALLS"\n' "$tool" >"$stubs/$tool"
done
printf '#!/bin/sh\necho "ctest $*" >> "$CALLS"\necho "Total Tests: 0"\n' >"$stubs/ctest"
chmod +x "$stubs"/*
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# run NAME BUILD_DIR COMMAND...: runs it with the stand-ins, without a display; status in
# $status, outputs in $out and $err, the calls in $noted.
run() {
  local name=$1 build=$2
  shift 2
  : >"$calls"
  out=$(cd "$source_dir" && env -u DISPLAY -u WAYLAND_DISPLAY PATH="$stubs:$PATH" CALLS="$calls" \
    WB_BUILD_DIR="$build" timeout 60 "$@" 2>"$work/err" </dev/null)
  status=$?
  err=$(cat "$work/err")
  noted=$(cat "$calls")
  current=$name
}
expect_status() { [ "$status" = "$1" ] || fail "$current: status $status, expected $1 ($err)"; }
expect_noted() { grep -qe "$1" <<<"$noted" || fail "$current: no call $1 in: $noted"; }
expect_not_noted() { ! grep -qe "$1" <<<"$noted" || fail "$current: a call $1 in: $noted"; }

configured=$work/configured
mkdir -p "$configured"
echo "CMAKE_GENERATOR:INTERNAL=Ninja" >"$configured/CMakeCache.txt"
touch "$configured/build.ninja"

run "setup, all installed" "$configured" scripts/setup
expect_status 0
expect_noted '^dpkg-query'
expect_not_noted 'apt-get\|sudo'

for help in --help -h; do
  run "build $help" "$work/new" scripts/build --programs "$help"
  expect_status 0
  [[ "$out" == *"scripts/build --programs"* ]] || fail "$current: no usage: $out"
  [ -z "$noted" ] || fail "$current: called $noted"
done

run "build, configured, no options" "$configured" scripts/build --programs
expect_status 0
expect_not_noted '^cmake -S'
expect_noted '^cmake --build .* --target nxhost'

run "build, configured, an option" "$configured" scripts/build --programs -DWB_WITH_BENCH=OFF
expect_status 0
expect_noted "^cmake -S . -B $configured -DWB_WITH_BENCH=OFF\$"

run "build, new folder" "$work/new" scripts/build --programs
expect_status 0
expect_noted "^cmake -S . -B $work/new -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo\$"

# A configure that stopped before it wrote the build files is run again.
half=$work/half
mkdir -p "$half"
cp "$configured/CMakeCache.txt" "$half/"
run "build, configure stopped" "$half" scripts/build --programs
expect_status 0
expect_noted "^cmake -S . -B $half\$"

# A pattern that names no test: said once the tree is configured, never built.
for build in "$work/new" "$configured"; do
  run "test, no test matches ($build)" "$build" scripts/test no-such-test
  expect_status 1
  [[ "$err" == *"scripts/test: no test matches no-such-test"* ]] || fail "$current: $err"
  expect_noted '^ctest .*-N -R no-such-test'
  expect_not_noted '^cmake --build [^ ]*\( --parallel\|$\)'
done
expect_noted "^cmake --build $configured --target build.ninja\$"
expect_not_noted '^cmake -S'

# The programs, as stand-ins: the host notes its arguments and writes the settings file beside
# the plug-in it was given, as the real one does at unload; the standalone program fails as
# after an error box.
programs=$work/programs
mkdir -p "$programs/bin"
cp "$configured/CMakeCache.txt" "$configured/build.ninja" "$programs/"
cat >"$programs/bin/nxhost" <<'STUB'
#!/bin/sh
echo "nxhost $*" >> "$CALLS"
while [ $# -gt 0 ]; do
  [ "$1" = --plugin ] && echo "demo settings" > "${2%.so}.ini"
  shift
done
exit 0
STUB
cat >"$programs/bin/SynavorStandalone" <<'STUB'
#!/bin/sh
echo "SynavorStandalone: closed an error box: Ошибка!" >&2
exit 1
STUB
chmod +x "$programs/bin/nxhost" "$programs/bin/SynavorStandalone"
echo "plug-in" >"$programs/bin/libCavitor.so"
echo "workbench" >"$programs/bin/libCavitord.so"
echo "the user's settings" >"$programs/bin/libCavitor.ini"
echo "the last demo's settings" >"$programs/demo-old.ini"
mkdir -p "$programs/demo"
cp "$programs/demo-old.ini" "$programs/demo/libCavitor.ini"

run "run, offscreen demo" "$programs" scripts/run
expect_status 0
expect_noted "^nxhost examples/demo-mm.part --plugin $programs/demo/libCavitor.so --script"
[ "$(cat "$programs/bin/libCavitor.ini")" = "the user's settings" ] ||
  fail "$current: the settings beside the built plug-in changed"
[ "$(cat "$programs/demo/libCavitord.so")" = workbench ] || fail "$current: no copy of the workbench"
[ "$(cat "$programs/demo/libCavitor.ini")" = "demo settings" ] || fail "$current: demo settings"

run "run, standalone that failed" "$programs" scripts/run --standalone examples/three-pockets.syp
expect_status 1
[[ "$out" != *"ran offscreen"* ]] || fail "$current: said it ran: $out"
[[ "$err" == *"closed an error box"*"failed"* ]] || fail "$current: $err"

[ "$failures" = 0 ] || exit 1
echo "the scripts skip what is done and stop before the long work"
