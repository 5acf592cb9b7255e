#!/usr/bin/env bash
# Peak memory of the neural strategies as a user runs them, by two builds side by side: the
# stand-in CAM host (nxhost) in script mode on examples/demo-mm.part, pocket 1, its three
# neural strategies only, tool paths only (chosen in the detail list once the pocket is
# selected, which starts its calculation), with the second network layer at "1024 Х 1024"
# (NeuralNetLayer2Size = 2), the wave display ("Волновое возбуждение") on and off, and
#   ahead:    the pocket calculated (its strategies planned ahead);
#   in place: the same with the clips switched on, whose save dialogs the host cancels (a
#             run that records clips plans every strategy where it comes to it, and a
#             cancelled dialog leaves the strategy without its clip).
# Prints the peak resident set of every host run (GNU time's maximum RSS) with the load
# average before it. A host run that fails stops the script (exit 1).
#
# Usage: bench/neural_memory.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR
#        bench/neural_memory.sh --quick BUILD_DIR
# --quick: one build, ahead with the wave display off and in place with it on, on pocket 1 of
#   examples/three-pockets.part with the smallest network layers: whether the script still
#   runs (the suite does this), no figures.
# Environment: PART names another part file. The builds are best Release ones. Each run
# starts from copies of the host, the plug-in and the workbench in a folder of its own, so
# no settings file of an earlier run is read.
set -euo pipefail
quick=0
if [ "${1:-}" = --quick ]; then
  quick=1
  shift
  set -- "${1:-}" "${1:-}"
fi
if [ $# -lt 2 ] || [ -z "$1" ]; then
  sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
repo=$(cd "$(dirname "$0")/.." && pwd)
before=$(cd "$1" && pwd)
after=$(cd "$2" && pwd)
if [ "$quick" = 1 ]; then
  part=$(realpath "${PART:-$repo/examples/three-pockets.part}")
  layer1=0 layer2=0  # "64 Х 64", "256 Х 256"
else
  part=$(realpath "${PART:-$repo/examples/demo-mm.part}")
  layer1= layer2=2  # the first layer as a fresh window has it, "1024 Х 1024"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

for build in "$before" "$after"; do
  for f in bin/nxhost bin/libCavitor.so bin/libCavitord.so; do
    [ -f "$build/$f" ] || { echo "missing $build/$f" >&2; exit 2; }
  done
done

# The host's script: what a user sets and clicks. $1: wave 0|1, $2: ahead|inplace.
# A check box or list is set only on its page shown; the script ends with the calculation
# done, and the host then unloads the plug-in, giving up the results (nothing is saved).
script_for() {
  local wave=$1 mode=$2
  echo start
  echo "page SetupPage"
  for c in ZigCheck ZigZagCheck OffsetOutCheck OffsetInCheck LoopCheck TrochoidalCheck \
    NonRecalcCheck; do
    echo "check $c 0"
  done
  echo "check AnimationCheck $([ "$mode" = ahead ] && echo 0 || echo 1)"
  for c in SynapSpiral1Check SynapSpiral2Check SynapOffsetCheck; do
    echo "check $c 1"
  done
  if [ -n "$layer1" ]; then echo "combo SynapLayer1SizeCombo $layer1"; fi
  echo "combo SynapLayer2SizeCombo $layer2"
  echo "page AnalysisPage"
  for c in ToolPathVisualizationCheck EmulationVisualizationCheck FrequencyVisualizationCheck; do
    echo "check $c 0"
  done
  echo "check SynapSpiralVisualizationCheck 1"
  echo "check SynapWaveExpansionVisualizationCheck $wave"
  echo "select 1"
  # "Расчет траектории": choosing it starts the selected pocket's calculation.
  echo "combo CalcDetailCombo 1"
}

# run LABEL BUILD WAVE MODE: one host run; prints a table row.
run() {
  local label=$1 build=$2 wave=$3 mode=$4
  local dir="$work/$label-$wave-$mode"
  mkdir -p "$dir/bin"
  cp "$build/bin/nxhost" "$build/bin/libCavitor.so" "$build/bin/libCavitord.so" "$dir/bin/"
  script_for "$wave" "$mode" >"$dir/run.nxs"
  local l
  l=$(cut -d' ' -f1 /proc/loadavg)
  if ! /usr/bin/time -f '%M %e' -o "$dir/time.txt" \
    "$dir/bin/nxhost" "$part" --script "$dir/run.nxs" >"$dir/out.txt" 2>&1; then
    echo "$label (wave $wave, $mode): the host run failed; its output:" >&2
    tail -20 "$dir/out.txt" >&2
    exit 1
  fi
  read -r kb seconds <"$dir/time.txt"
  printf '%-7s wave %-3s %-8s  peak %7.0f MB  %7.2f s  load %s\n' "$label" \
    "$([ "$wave" = 1 ] && echo on || echo off)" "$mode" "$((kb / 1024))" "$seconds" "$l"
}

echo "part: $part, pocket 1"
if [ "$quick" = 1 ]; then
  echo "build: $after (quick: smallest layers, no figures)"
else
  echo "before: $before"
  echo "after:  $after"
  echo "$(nproc) cores; load average (1 min) before each run"
fi
if [ "$quick" = 1 ]; then
  # Both modes and both wave settings, in two runs: a run in place waits for the path
  # demonstration's turns whatever the pocket's size.
  run after "$after" 0 ahead
  run after "$after" 1 inplace
  exit 0
fi
for wave in 0 1; do
  for mode in ahead inplace; do
    run before "$before" "$wave" "$mode"
    run after "$after" "$wave" "$mode"
  done
done
