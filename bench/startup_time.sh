#!/usr/bin/env bash
# Time from starting SynavorStandalone to its first painted workbench window, offscreen and
# on an X server (Xvfb). The program runs with --screenshot; the time is taken when the
# picture of the shown, laid-out and painted window lands on disk (PNG encoding included).
# Usage: bench/startup_time.sh [BUILD_DIR] [RUNS]
#        bench/startup_time.sh --quick BUILD_DIR
# --quick: one offscreen run, no figures: whether the script still runs (the suite does this).
# A run that fails or paints no window fails the script.
set -euo pipefail
quick=0
if [ "${1:-}" = --quick ]; then
  quick=1
  shift
  set -- "${1:-build}" 1
fi
build_dir=${1:-build}
runs=${2:-5}
program="$(cd "$build_dir/bin" && pwd)/SynavorStandalone"
work=$(mktemp -d)
xpid=
trap '[ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"' EXIT
cp "$program" "$(dirname "$program")/libCavitord.so" "$work/"

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# Prints the first-paint times of `runs` runs and their median, for the environment given.
measure() {
  local label=$1
  shift
  local times=()
  for _ in $(seq "$runs"); do
    rm -f "$work/shot.png"
    local t0
    t0=$(now_ms)
    (cd "$work" && env "$@" ./SynavorStandalone --screenshot shot.png >/dev/null 2>&1) &
    local pid=$!
    while [ ! -s "$work/shot.png" ]; do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.002
    done
    times+=($(( $(now_ms) - t0 )))
    if ! wait "$pid" || [ ! -s "$work/shot.png" ]; then
      echo "$label: SynavorStandalone --screenshot failed or painted no window" >&2
      exit 1
    fi
  done
  local sorted
  sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
  printf '%-9s first painted window: median %d ms (runs: %s)\n' "$label" "$median" "$sorted"
}

measure offscreen -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen

if [ "$quick" = 0 ] && command -v Xvfb >/dev/null; then
  n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 100); do DISPLAY=":$n" xwininfo -root >/dev/null 2>&1 && break; sleep 0.05; done
  measure Xvfb -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=":$n"
fi
