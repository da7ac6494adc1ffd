#!/usr/bin/env bash
# The real Vardeliq from a copy of the program folder as the build lays it
# out (no iniconfig/, Data/ or LOG/), under a private X server, driven by
# mouse and keyboard: the administrator logs in, chooses the scene "工地" on
# the scene panel, and at the next start the login goes straight to the main
# window with that scene kept.
# Usage: first_start_test.sh PROGRAM_DIR
set -euo pipefail
program=$1
work=$(mktemp -d)
folder=$work/program
cp -a "$program" "$folder"
rm -rf "$folder/iniconfig" "$folder/Data" "$folder/LOG"

display=""
for n in $(seq 140 199); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=:$n; break; fi
done
[ -n "$display" ] || { echo "no free X display"; exit 1; }
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
vq=""
cleanup() {
  [ -n "$vq" ] && kill "$vq" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/run
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

ini=$folder/iniconfig/DravikConfig.ini
day=$(date +%Y%m%d)
starts() { grep -c "软件启动" "$folder/LOG/$day/InitSoft.txt" 2>/dev/null || true; }

# The login window: 480 x 360, the only window of that size.
login_window() {
  for _ in $(seq 400); do
    for w in $(xdotool search --onlyvisible --name '^Vardeliq$' 2>/dev/null); do
      if xdotool getwindowgeometry "$w" | grep -q 'Geometry: 480x360'; then echo "$w"; return 0; fi
    done
    sleep 0.1
  done
  echo "login window did not appear" >&2
  return 1
}
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }
wait_for() {
  local tries=${2:-400}
  for _ in $(seq "$tries"); do eval "$1" && return 0; sleep 0.1; done
  return 1
}
# What the program left behind, for a failure's report.
report() {
  echo "--- $1"
  echo "settings:"; cat "$ini" 2>/dev/null
  echo "InitSoft.txt:"; cat "$folder/LOG/$day/InitSoft.txt" 2>/dev/null
  echo "program output:"; cat "$work"/run*.log 2>/dev/null
}
log_in() {
  local w=$1
  sleep 2  # the login window connects the database first
  click "$w" 240 177  # password field
  xdotool type --delay 20 "580947"
  xdotool key Return
  sleep 0.5
}

# First start: login, scene panel, "工地" (the second tile), OK.
(cd "$folder" && exec ./Vardeliq) >"$work/run1.log" 2>&1 &
vq=$!
w=$(login_window) || { report "no login window"; exit 1; }
log_in "$w"
# The scene panel comes after the login; on a loaded machine it may come
# late, so the choice is made again until the main window has started.
started=no
for _ in 1 2 3 4 5; do
  sleep 1
  click "$w" 146 128  # second scene tile
  click "$w" 160 260  # 确 定
  if wait_for '[ "$(starts)" = 1 ]' 100; then started=yes; break; fi
done
[ "$started" = yes ] || { report "the main window did not start after the scene choice"; exit 1; }
[ -d "$folder/iniconfig" ] || { echo "no iniconfig/ made"; exit 1; }
grep -q '^Scene=1' "$ini" || { echo "scene not kept:"; cat "$ini"; exit 1; }
kill "$vq"; wait "$vq" 2>/dev/null || true; vq=""
sleep 0.5

# Second start: the login goes straight to the main window.
(cd "$folder" && exec ./Vardeliq) >"$work/run2.log" 2>&1 &
vq=$!
w=$(login_window) || { report "no login window"; exit 1; }
log_in "$w"
wait_for '[ "$(starts)" = 2 ]' || { report "the second start did not reach the main window"; exit 1; }
grep -q '^Scene=1' "$ini" || { echo "scene lost"; exit 1; }
# Nothing is printed to the console; library diagnostics are in the logs.
if [ -s "$work/run2.log" ] && grep -q 'cvRet' "$work/run2.log"; then echo "diagnostics on stdout"; exit 1; fi
kill "$vq"; wait "$vq" 2>/dev/null || true; vq=""
echo "1 passed, 0 failed"
