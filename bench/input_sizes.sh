#!/usr/bin/env bash
# Wall time of whole programs on inputs a user can really hand over, made here (nothing big is
# kept in the repository): results files and parts of many pockets, CNC and CLSF files of many
# records, part outlines of many points. Each run is cut off after LIMIT seconds.
# Usage: bench/input_sizes.sh [BUILD_DIR[,BUILD_DIR...]] [LIMIT] [WHAT...]
#        bench/input_sizes.sh --quick BUILD_DIR
#   WHAT: results parts cnc plugin outline (all when none is named)
#   --quick: every kind of input once, at its smallest, through one build; a run that fails
#   or is cut off fails the script (the suite does this to see that it still runs).
# With several build folders (before,after) each input runs through each build in turn, one
# line each, so that both meet the same machine load. Each line gives the wall time and the
# processor time (user + system); the load average is printed before and after. On a loaded
# machine the processor time is the steadier figure; run under `taskset -c N` for one core.
set -uo pipefail
quick=0
if [ "${1:-}" = --quick ]; then
  quick=1
  [ -n "${2:-}" ] || { sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
  set -- "$2" 120
fi
IFS=, read -r -a builds <<<"${1:-build}"
for i in "${!builds[@]}"; do builds[$i]=$(cd "${builds[$i]}" && pwd); done
limit=${2:-120}
shift 2 2>/dev/null || shift $#
what=${*:-results parts cnc plugin outline}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
# The programs run from copies in a folder of their own for each build, so that the settings
# files they write at the end land there, not beside the build's programs.
declare -A programs
for i in "${!builds[@]}"; do
  programs[${builds[$i]}]=$work/programs-$i
  mkdir -p "$work/programs-$i"
  for f in nxhost libCavitor.so libCavitord.so SynavorStandalone; do
    cp "${builds[$i]}/bin/$f" "$work/programs-$i/" || exit 2
  done
done
# The first build makes the inputs.
wbtool=${builds[0]}/tools/wbtool/wbtool
# The input sizes of each kind; the quick run takes sizes that run in a blink.
if [ "$quick" = 1 ]; then
  results_sizes=10 part_sizes=10 cnc_sizes=1000 moves=1000 outline_sizes=100
else
  results_sizes="100 1000 10000" part_sizes="1000 10000" cnc_sizes="100000 1000000"
  moves=100000 outline_sizes="10000 100000 1000000"
fi
failed=0

# Prints "label [build]: wall s (cpu s)" (or the exit status when the run failed or was cut
# off) for one run of COMMAND with @B standing for the build folder and @P for the folder of
# its programs' copies.
timed_one() {
  local label=$1 build=$2
  shift 2
  local args=("${@//@B/$build}")
  args=("${args[@]//@P/${programs[$build]}}")
  local status wall cpu
  /usr/bin/time -f '%e %U %S' -o "$work/time.txt" timeout "$limit" "${args[@]}" \
    >"$work/out.txt" 2>"$work/err.txt"
  status=$?
  # The last line: a failed run's first line says how it exited.
  read -r wall user system < <(tail -n 1 "$work/time.txt") || true
  cpu=$(awk -v u="${user:-0}" -v s="${system:-0}" 'BEGIN { print u + s }')
  local tag=$label
  [ "${#builds[@]}" -gt 1 ] && tag="$label [$(basename "$(dirname "$build")")/$(basename "$build")]"
  [ "$status" -eq 0 ] || failed=1
  if [ "$status" -eq 124 ]; then
    printf '%-64s over %s s (cut off)\n' "$tag" "$limit"
  elif [ "$status" -ne 0 ]; then
    printf '%-64s %6.2f s (cpu %6.2f s), exit %d: %s\n' "$tag" "${wall:-0}" "$cpu" "$status" \
      "$(tail -c 200 "$work/err.txt" | tr '\n' ' ')"
  else
    printf '%-64s %6.2f s (cpu %6.2f s)\n' "$tag" "${wall:-0}" "$cpu"
  fi
}

# Runs one input through every build in turn.
timed() {
  local label=$1
  shift
  for build in "${builds[@]}"; do timed_one "$label" "$build" "$@"; done
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
# A results file of N pockets, each with a contour and its nine operations.
results_case() {
  awk -v n="$1" 'BEGIN {
    printf "{\"pockets\": [";
    split("2 1 4 4 7 9 -1 -2 -3", codes, " ");
    for (p = 1; p <= n; p++) {
      if (p > 1) printf ",";
      printf "{\"name\": \"%d: Прямоугольный карман\", \"pocket\": {\"ToolD\": 10, \"Depth\": 12, ", p;
      printf "\"contour\": [[0,0,0,40,0,0],[40,0,0,40,30,0],[40,30,0,0,30,0],[0,30,0,0,0,0]]}, ";
      printf "\"operations\": [";
      for (k = 1; k <= 9; k++) {
        if (k > 1) printf ",";
        printf "{\"Code\": %d, \"Status\": 1, \"motions\": [{\"line\": [600, 5, 5, 0]}]}", codes[k];
      }
      printf "]}";
    }
    printf "]}\n";
  }'
}

# A part of N rectangular pockets in a row.
part_of_pockets() {
  awk -v n="$1" 'BEGIN {
    print "part many";
    for (p = 0; p < n; p++) {
      print "feature RECT_POCKET";
      printf "  at %d 0 0\n  length 60\n  width 40\n  depth 20\n  corner 12\n", p * 100;
    }
  }'
}

# A general pocket whose outline is a circle of N points.
part_of_outline() {
  awk -v n="$1" 'BEGIN {
    print "part outline\nfeature GENERAL_POCKET\n  depth 10";
    for (i = 0; i < n; i++) {
      a = 2 * 3.14159265358979 * i / n;
      printf "  point %.9f %.9f\n", 100 * cos(a), 100 * sin(a);
    }
  }'
}

for w in $what; do
  case $w in
    results)
      for n in $results_sizes; do
        results_case "$n" >"$work/case.json"
        "$wbtool" syp make "$work/case.json" --out "$work/p$n.syp" >/dev/null || failed=1
        timed "load a results file of $n pockets" @P/SynavorStandalone --screenshot \
          "$work/shot.png" "$work/p$n.syp"
      done
      ;;
    parts)
      for n in $part_sizes; do
        part_of_pockets "$n" >"$work/p$n.part"
        timed "scan a part of $n pockets" @P/nxhost "$work/p$n.part" --screenshot \
          "$work/shot.png"
      done
      ;;
    cnc)
      for n in $cnc_sizes; do
        awk -v n="$n" 'BEGIN { print "FEDRAT/MMPM,600"; for (i = 0; i < n; i++) printf "CMD%d/1\n", i }' \
          >"$work/u$n.cls"
        timed "cnc read: $n distinct unknown commands" @B/tools/wbtool/wbtool cnc read \
          "$work/u$n.cls"
      done
      # Five-axis: the tool axis turns a little with every GOTO.
      awk -v n="$moves" 'BEGIN { print "FEDRAT/MMPM,600"; for (i = 0; i < n; i++) {
             a = i * 0.0001; printf "GOTO/%.4f,%.4f,%.4f,%.6f,%.6f,%.6f\n", i * 0.01, 5 * sin(a), -1, sin(a) * 0.3, 0, cos(a) } }' \
        >"$work/five_axis.cls"
      timed "cnc read: 5-axis CLSF, $moves GOTOs ($(du -h "$work/five_axis.cls" | cut -f1))" \
        @B/tools/wbtool/wbtool cnc read "$work/five_axis.cls"
      ;;
    plugin)
      # The host's CLSF file of one general pocket: unknown instructions among the moves.
      awk -v n="$moves" 'BEGIN { print "FEDRAT/MMPM,600"; for (i = 0; i < n; i++) {
             printf "PPRINT/NOTE\nGOTO/%d,0,-5\n", i % 20 } }' >"$work/unknown.cls"
      printf 'part plug\nfeature GENERAL_POCKET\n  depth 10\n  point -50 -50\n  point 50 -50\n  point 50 50\n  point -50 50\n  clsf unknown.cls\n' \
        >"$work/plug.part"
      # One host strategy's tool path only: choosing "Расчет траектории" in the detail list
      # starts the selected pocket's calculation. The host unloads the plug-in after the
      # script, giving up the unsaved results.
      {
        echo start
        echo "page SetupPage"
        for c in ZigZagCheck OffsetOutCheck OffsetInCheck LoopCheck TrochoidalCheck \
          SynapSpiral1Check SynapSpiral2Check SynapOffsetCheck AnimationCheck; do
          echo "check $c 0"
        done
        echo "check ZigCheck 1"
        echo "page AnalysisPage"
        # The path display turns at its own pace: off, the run times the reading.
        for c in ToolPathVisualizationCheck EmulationVisualizationCheck \
          FrequencyVisualizationCheck; do
          echo "check $c 0"
        done
        echo "select 1"
        echo "combo CalcDetailCombo 1"
      } >"$work/plug.script"
      timed "plug-in: CLSF of $moves unknown instructions" @P/nxhost "$work/plug.part" \
        --script "$work/plug.script"
      ;;
    outline)
      for n in $outline_sizes; do
        part_of_outline "$n" >"$work/o$n.part"
        timed "part outline of $n points" @P/nxhost "$work/o$n.part" --screenshot \
          "$work/shot.png"
      done
      ;;
  esac
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
# The quick run is a check: any run that failed or was cut off fails it.
[ "$quick" = 0 ] || exit "$failed"
