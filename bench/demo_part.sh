#!/usr/bin/env bash
# The whole demo part as a user calculates it, by two builds side by side in one run: the
# stand-in CAM host (nxhost) in script mode on examples/demo-mm.part, every pocket, all nine
# strategies, full calculation, with the tool-path, emulation and frequency display and the
# clips off (the network display boxes as a fresh window has them), then the results saved.
# Each build runs on all cores and pinned to one core (taskset); wall and CPU time of the
# whole host run are printed with the load average before each run, and the saved results
# files of the two builds are compared stream by stream (`wbtool syp plain`, then cmp).
#
# Usage: bench/demo_part.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR [RUNS]
#        bench/demo_part.sh --quick BUILD_DIR
#   RUNS (default 1): runs of each build and mode, interleaved before/after.
#   --quick: one run on all cores of one build, on a part of two small pockets made here, its
#   results file read back: whether the script still runs (the suite does this), no figures.
# Environment: CORE (default: the last core) for the one-core runs; NETWORK_DISPLAY=0 also
#   switches the network display boxes off; PART names another part file.
# The builds are best Release ones (-DCMAKE_BUILD_TYPE=Release). Each run starts from copies
# of the host, the plug-in and the workbench in a folder of its own, so no settings file of
# an earlier run is read.
set -euo pipefail
quick=0
if [ "${1:-}" = --quick ]; then
  quick=1
  shift
  set -- "${1:-}" "${1:-}" 1
fi
if [ $# -lt 2 ] || [ -z "$1" ]; then
  sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
repo=$(cd "$(dirname "$0")/.." && pwd)
before=$(cd "$1" && pwd)
after=$(cd "$2" && pwd)
runs=${3:-1}
core=${CORE:-$(($(nproc) - 1))}
network=${NETWORK_DISPLAY:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$quick" = 1 ] && [ -z "${PART:-}" ]; then
  # Two pockets: the tree has its part node from the second pocket on.
  for x in 0 30; do
    printf 'feature RECT_POCKET\n  at %d 0 0\n  length 20\n  width 20\n  depth 5\n  corner 6\n' "$x"
  done | { printf 'part quick\nunits mm\ncam on\n'; cat; } >"$work/quick.part"
  PART=$work/quick.part
fi
part=$(realpath "${PART:-$repo/examples/demo-mm.part}")
export QT_QPA_PLATFORM=offscreen

for build in "$before" "$after"; do
  for f in bin/nxhost bin/libCavitor.so bin/libCavitord.so tools/wbtool/wbtool; do
    [ -x "$build/$f" ] || [ -f "$build/$f" ] || { echo "missing $build/$f" >&2; exit 2; }
  done
done

# The host's script: what a user sets and clicks.
script_for() {
  local out=$1
  echo start
  # A check box is set only on its page shown.
  echo "page SetupPage"
  for c in ZigCheck ZigZagCheck OffsetOutCheck OffsetInCheck LoopCheck TrochoidalCheck \
    SynapSpiral1Check SynapSpiral2Check SynapOffsetCheck; do
    echo "check $c 1"
  done
  echo "check AnimationCheck 0"
  echo "page AnalysisPage"
  for c in ToolPathVisualizationCheck EmulationVisualizationCheck \
    FrequencyVisualizationCheck; do
    echo "check $c 0"
  done
  if [ "$network" = 0 ]; then
    for c in SynapVisualizationCheck SynapExtremumVisualizationCheck \
      SynapFullExtremumVisualizationCheck SynapSpiralVisualizationCheck \
      SynapWaveExpansionVisualizationCheck SynapConnectingVisualizationCheck; do
      echo "check $c 0"
    done
  fi
  echo "select part"
  echo calculate
  echo "save $out"
  echo unload
}

load() { cut -d' ' -f1 /proc/loadavg; }

# run LABEL BUILD PIN: one host run; prints a table row and leaves results.syp in a folder.
declare -A wall cpu
run() {
  local label=$1 build=$2 pin=$3 n=$4
  local dir="$work/$label-$pin-$n"
  mkdir -p "$dir/bin"
  cp "$build/bin/nxhost" "$build/bin/libCavitor.so" "$build/bin/libCavitord.so" "$dir/bin/"
  script_for "$dir/results.syp" >"$dir/run.nxs"
  local prefix=()
  [ "$pin" = one ] && prefix=(taskset -c "$core")
  local l
  l=$(load)
  local t0 t1
  t0=$(date +%s.%N)
  if ! "${prefix[@]}" /usr/bin/time -f '%U %S' -o "$dir/time.txt" \
    "$dir/bin/nxhost" "$part" --script "$dir/run.nxs" >"$dir/out.txt" 2>&1; then
    echo "$label ($pin core): the host run failed; its output:" >&2
    tail -20 "$dir/out.txt" >&2
    exit 1
  fi
  t1=$(date +%s.%N)
  local w c
  w=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
  c=$(awk '{print $1 + $2}' "$dir/time.txt")
  printf '%-7s %-5s %3s  %8.2f s wall  %8.2f s CPU  load %s\n' "$label" "$pin" "$n" "$w" "$c" "$l"
  wall[$label-$pin]="${wall[$label-$pin]:-} $w"
  cpu[$label-$pin]="${cpu[$label-$pin]:-} $c"
}

echo "part: $part"
# The commit a build folder's source tree stands at (+ when it has changes not committed).
commit_of() {
  local tree
  tree=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt" 2>/dev/null)
  [ -n "$tree" ] || { echo '?'; return; }
  local c
  c=$(git -C "$tree" log -1 --format=%h 2>/dev/null || echo '?')
  git -C "$tree" diff --quiet HEAD 2>/dev/null || c="$c+"
  echo "$tree $c"
}
if [ "$quick" = 1 ]; then
  echo "build: $after ($(commit_of "$after")) (quick: two small pockets, no figures)"
  run after "$after" all 1
  "$after/tools/wbtool/wbtool" syp plain "$work/after-all-1/results.syp" "$work/plain.txt" \
    >/dev/null
  echo "results: read back ($(stat -c %s "$work/plain.txt") bytes plain)"
  exit 0
fi
echo "before: $before ($(commit_of "$before"))"
echo "after:  $after ($(commit_of "$after"))"
echo "one-core runs on core $core; network display boxes: $([ "$network" = 0 ] && echo off || echo default)"
echo "$(nproc) cores; load average (1 min) before each run"
printf '%-7s %-5s %3s  %15s  %14s\n' build cores run wall CPU
for n in $(seq "$runs"); do
  for pin in all one; do
    run before "$before" "$pin" "$n"
    run after "$after" "$pin" "$n"
  done
done

median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
echo
echo "medians:"
for pin in all one; do
  bw=$(echo "${wall[before-$pin]}" | median)
  aw=$(echo "${wall[after-$pin]}" | median)
  bc_=$(echo "${cpu[before-$pin]}" | median)
  ac_=$(echo "${cpu[after-$pin]}" | median)
  printf '%-4s cores: wall %7.2f -> %7.2f s (%.2fx)   CPU %7.2f -> %7.2f s\n' "$pin" "$bw" "$aw" \
    "$(awk -v b="$bw" -v a="$aw" 'BEGIN { print b / a }')" "$bc_" "$ac_"
done

# Every stream of every results file against the first before-run's.
echo
reference="$work/before-all-1"
"$before/tools/wbtool/wbtool" syp plain "$reference/results.syp" "$reference/plain.txt" >/dev/null
same=1
for dir in "$work"/*-*-*; do
  [ "$dir" = "$reference" ] && continue
  label=$(basename "$dir")
  tool="$after/tools/wbtool/wbtool"
  case $label in before-*) tool="$before/tools/wbtool/wbtool" ;; esac
  "$tool" syp plain "$dir/results.syp" "$dir/plain.txt" >/dev/null
  if cmp -s "$reference/plain.txt" "$dir/plain.txt"; then
    echo "results $label: identical to before-all-1 ($(stat -c %s "$dir/plain.txt") bytes plain)"
  else
    echo "results $label: DIFFER from before-all-1: $(cmp "$reference/plain.txt" "$dir/plain.txt" | head -1)"
    same=0
  fi
done
[ "$same" = 1 ] || exit 1
