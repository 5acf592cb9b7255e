#!/usr/bin/env bash
# Peak memory of the neural strategies as a user runs them, by two builds side by side: the
# stand-in CAM host (nxhost) in script mode on examples/demo-mm.part, pocket 1, its three
# neural strategies only, tool paths only, with the second network layer at "1024 Х 1024"
# (NeuralNetLayer2Size = 2), the wave display ("Волновое возбуждение") on and off, and
#   ahead:    the pocket calculated (its strategies planned ahead);
#   in place: the same with the clips switched on, whose save dialogs the host cancels (a
#             run that records clips plans every strategy where it comes to it, and a
#             cancelled dialog leaves the strategy without its clip).
# Prints the peak resident set of every host run (GNU time's maximum RSS).
#
# Usage: bench/neural_memory.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR
# Environment: PART names another part file. The builds are best Release ones. Each run
# starts from copies of the host, the plug-in and the workbench in a folder of its own, so
# no settings file of an earlier run is read.
set -euo pipefail
if [ $# -lt 2 ]; then
  sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
repo=$(cd "$(dirname "$0")/.." && pwd)
before=$(cd "$1" && pwd)
after=$(cd "$2" && pwd)
part=$(realpath "${PART:-$repo/examples/demo-mm.part}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

for build in "$before" "$after"; do
  for f in bin/nxhost bin/libCavitor.so bin/libCavitord.so; do
    [ -f "$build/$f" ] || { echo "missing $build/$f" >&2; exit 2; }
  done
done

# The host's script: what a user sets and clicks. $1: wave 0|1, $2: ahead|inplace.
script_for() {
  local wave=$1 mode=$2
  echo start
  for c in ZigCheck ZigZagCheck OffsetOutCheck OffsetInCheck LoopCheck TrochoidalCheck \
    ToolPathVisualizationCheck EmulationVisualizationCheck FrequencyVisualizationCheck \
    NonRecalcCheck; do
    echo "check $c 0"
  done
  echo "check AnimationCheck $([ "$mode" = ahead ] && echo 0 || echo 1)"
  for c in SynapSpiral1Check SynapSpiral2Check SynapOffsetCheck SynapSpiralVisualizationCheck; do
    echo "check $c 1"
  done
  echo "check SynapWaveExpansionVisualizationCheck $wave"
  echo "combo SynapLayer2SizeCombo 2"
  echo "combo CalcDetailCombo 1"
  echo "select 1"
  echo calculate
  echo unload
}

# run LABEL BUILD WAVE MODE: one host run; prints a table row.
run() {
  local label=$1 build=$2 wave=$3 mode=$4
  local dir="$work/$label-$wave-$mode"
  mkdir -p "$dir/bin"
  cp "$build/bin/nxhost" "$build/bin/libCavitor.so" "$build/bin/libCavitord.so" "$dir/bin/"
  script_for "$wave" "$mode" >"$dir/run.nxs"
  if ! /usr/bin/time -f '%M %e' -o "$dir/time.txt" \
    "$dir/bin/nxhost" "$part" --script "$dir/run.nxs" >"$dir/out.txt" 2>&1; then
    echo "$label (wave $wave, $mode): the host run failed; its output:" >&2
    tail -20 "$dir/out.txt" >&2
    exit 1
  fi
  read -r kb seconds <"$dir/time.txt"
  printf '%-7s wave %-3s %-8s  peak %7.0f MB  %7.2f s\n' "$label" \
    "$([ "$wave" = 1 ] && echo on || echo off)" "$mode" "$(echo "$kb / 1024" | bc -l)" "$seconds"
}

echo "part: $part, pocket 1"
echo "before: $before"
echo "after:  $after"
for wave in 0 1; do
  for mode in ahead inplace; do
    run before "$before" "$wave" "$mode"
    run after "$after" "$wave" "$mode"
  done
done
