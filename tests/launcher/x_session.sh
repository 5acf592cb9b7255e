#!/usr/bin/env bash
# A user's session with the standalone program on a real X server: the workbench opens, the
# user switches to the Setup page, types a new analysis window width into its edit, leaves the
# edit, and closes the program's window as a window manager asks (WM_DELETE_WINDOW). The
# program must end with 0 and its settings file must hold the typed value and the normal state
# (0). A second start with the state 2 in that file must open the workbench maximised and
# write 2 back.
# Usage: x_session.sh SYNAVORSTANDALONE X11_CLOSE_REQUEST
set -euo pipefail
launcher=$1
close_request=$2

work=$(mktemp -d)
xpid=
lpid=
cleanup() {
  [ -n "$lpid" ] && kill "$lpid" 2>/dev/null || true
  # The server removes its lock file and socket as it ends: wait for that.
  [ -n "$xpid" ] && { kill "$xpid" && wait "$xpid"; } 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  if [ -n "${DISPLAY:-}" ] && command -v ffmpeg >/dev/null; then
    ffmpeg -loglevel error -f x11grab -video_size 1280x1024 -i "$DISPLAY" -frames:v 1 \
      "${TMPDIR:-/tmp}/x_session_failure.png" && echo "screen: ${TMPDIR:-/tmp}/x_session_failure.png" >&2
  fi
  exit 1
}

cp "$launcher" "$work/SynavorStandalone"
cp "$(dirname "$launcher")/libCavitord.so" "$work/"

# A free display number.
n=90
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
export DISPLAY=":$n"
for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.05; done
xwininfo -root >/dev/null 2>&1 || fail "Xvfb did not start"

unset QT_QPA_PLATFORM WAYLAND_DISPLAY
# Starts the program and waits for its window and the workbench window.
start_program() {
  (cd "$work" && exec ./SynavorStandalone) >"$work/launcher.log" 2>&1 &
  lpid=$!
  launcher_window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Synavor \(' | head -1) ||
    fail "the launcher's window did not show"
  workbench=$(timeout 30 xdotool search --sync --onlyvisible --name '^Form1$' | head -1) ||
    fail "the workbench window did not show"
  sleep 0.5
}
start_program

# No window manager: the windows stay where they were placed; positions are the workbench's.
eval "$(xdotool getwindowgeometry --shell "$workbench")"
wx=$X
wy=$Y
# The "Настройки" tab (the third of four equal tabs across the 800-pixel window), then the
# analysis window width edit where the Setup page places it.
xdotool mousemove $((wx + 500)) $((wy + 12)) click 1
sleep 0.3
xdotool mousemove $((wx + 613)) $((wy + 359)) click 1
sleep 0.2
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "3.5"
xdotool key Tab
sleep 0.3

close_program() {
  "$close_request" "$launcher_window" || fail "the close request could not be sent"
  status=0
  timeout 30 tail --pid="$lpid" -f /dev/null || fail "the program did not end after the close request"
  wait "$lpid" || status=$?
  lpid=
  [ "$status" -eq 0 ] || fail "exit code $status: $(cat "$work/launcher.log")"
}
close_program

ini="$work/SynavorStandalone.ini"
[ -f "$ini" ] || fail "no settings file"
keys=$(grep -c '=' "$ini")
[ "$keys" -eq 70 ] || fail "$keys keys in the settings file"
grep -qx 'DynamicWindowWidth=3.5' "$ini" || fail "typed value not saved: $(grep DynamicWindowWidth "$ini")"
grep -qx 'MainWindowSize=0' "$ini" || fail "normal window not saved as 0: $(grep MainWindowSize "$ini")"
echo "ok: exit 0, $keys keys, DynamicWindowWidth=3.5, MainWindowSize=0"

# Second start with the window maximised in the settings file: the workbench opens maximised
# (it asks the window manager for it in its state property) and writes 2 back.
sed -i 's/^MainWindowSize=0/MainWindowSize=2/' "$ini"
start_program
state=$(xprop -id "$workbench" _NET_WM_STATE)
case "$state" in
  *_NET_WM_STATE_MAXIMIZED_VERT*_NET_WM_STATE_MAXIMIZED_HORZ* | \
    *_NET_WM_STATE_MAXIMIZED_HORZ*_NET_WM_STATE_MAXIMIZED_VERT*) ;;
  *) fail "the workbench did not open maximised: $state" ;;
esac
close_program
grep -qx 'MainWindowSize=2' "$ini" || fail "maximised window not written back: $(grep MainWindowSize "$ini")"
echo "ok: opened maximised, MainWindowSize=2 written back"
