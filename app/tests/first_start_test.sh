#!/usr/bin/env bash
# The real Vardeliq from a copy of the program folder as the build lays it
# out (no iniconfig/, Data/ or LOG/), under a private X server, driven by
# mouse and keyboard: the administrator logs in, chooses the scene "工地" on
# the scene panel, and at the next start the login goes straight to the main
# window with that scene kept.
# Usage: first_start_test.sh PROGRAM_DIR
set -euo pipefail
program=$1
source "$(dirname "$0")/xwalk.sh"
xwalk_start

# First start: login, scene panel, "工地" (the second tile), OK.
run_program 1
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
# The walk wrote only the ports into the settings; the program made the rest.
[ -f "$folder/Data/DravikData.db" ] || { echo "no Data/DravikData.db made"; exit 1; }
grep -q '^Scene=1' "$ini" || { echo "scene not kept:"; cat "$ini"; exit 1; }
stop_program

# Second start: the login goes straight to the main window.
run_program 2
w=$(login_window) || { report "no login window"; exit 1; }
log_in "$w"
wait_for '[ "$(starts)" = 2 ]' || { report "the second start did not reach the main window"; exit 1; }
grep -q '^Scene=1' "$ini" || { echo "scene lost"; exit 1; }
# Nothing is printed to the console; library diagnostics are in the logs.
if [ -s "$work/run-2.log" ] && grep -q 'cvRet' "$work/run-2.log"; then echo "diagnostics on stdout"; exit 1; fi
stop_program
echo "1 passed, 0 failed"
