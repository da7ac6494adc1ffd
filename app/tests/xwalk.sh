# Helpers of the walks through the real Vardeliq under a private X server,
# sourced by the walk scripts. The caller sets `program` (the program folder
# as the build lays it out) and then calls xwalk_start; afterwards:
#   $work    a private temporary folder, removed at exit (kept with VQ_KEEP_TMP=1)
#   $folder  the copy of the program folder (no iniconfig/, Data/ or LOG/)
#   $ini     its settings file, $day today's log folder name
#   $vq      the pid of the running program ("" when none)

# The walks read, find and type Chinese text with their tools (xdotool,
# grep, sqlite3), and find windows by titles that Qt gives X in the
# locale's coding: every walk runs in a UTF-8 locale, whatever the caller's.
export LC_ALL=C.UTF-8

# Ports of a block this walk holds while it runs (held_port, program_ports).
source "$(dirname "${BASH_SOURCE[0]}")/../../testing/heldports.sh"

# Copies the program folder and starts Xvfb on a free display.
xwalk_start() {
  work=$(mktemp -d)
  folder=$work/program
  cp -a "$program" "$folder"
  rm -rf "$folder/iniconfig" "$folder/Data" "$folder/LOG"
  ini=$folder/iniconfig/DravikConfig.ini
  day=$(date +%Y%m%d)
  vq="" xvfb=""
  trap xwalk_cleanup EXIT
  # Xvfb picks a free display itself and writes its number: walks running
  # side by side never share a server.
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
  local display=:$(head -1 "$work/display")
  export DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/run
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
}

xwalk_cleanup() {
  [ -n "$vq" ] && kill "$vq" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  # VQ_KEEP_TMP=1 keeps the folder for a post-mortem, as the test kit does.
  if [ "${VQ_KEEP_TMP:-}" = 1 ]; then echo "kept $work"; else rm -rf "$work"; fi
}

# Number of program starts that reached the main window.
# (On the walk's day when it set one: the program logs by its own clock.)
starts() {
  local d=$day
  [ -z "${walk_day:-}" ] || d=$(date -d "$walk_day" +%Y%m%d)
  grep -c "软件启动" "$folder/LOG/$d/InitSoft.txt" 2>/dev/null || true
}

# The first visible window named Vardeliq with that geometry ("480x360");
# found by class instead with "--class" as third word (the program's
# message boxes have no name).
window_of_size() {
  local size=$1 tries=${2:-400} by=${3:---name} w
  for _ in $(seq "$tries"); do
    for w in $(xdotool search --onlyvisible "$by" '^Vardeliq$' 2>/dev/null); do
      if xdotool getwindowgeometry "$w" | grep -q "Geometry: $size"; then echo "$w"; return 0; fi
    done
    sleep 0.1
  done
  return 1
}
# The login window: 480 x 360, the only window of that size.
login_window() {
  window_of_size 480x360 || { echo "login window did not appear" >&2; return 1; }
}
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }
# Runs the condition every 0.1 s until it holds or the tries are used up.
wait_for() {
  local tries=${2:-400}
  for _ in $(seq "$tries"); do eval "$1" && return 0; sleep 0.1; done
  return 1
}
# What the program left behind, for a failure's report.
report() {
  echo "--- $1"
  echo "settings:"; cat "$ini" 2>/dev/null
  local f
  for f in "$folder/LOG/$day"/*; do
    [ -f "$f" ] || continue
    echo "$(basename "$f"):"; tail -n 40 "$f"
  done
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
# Starts the program from its folder, with held ports in every port
# setting the walk has not set; `name` names its output file.
run_program() {
  local name=$1
  program_ports "$ini" || { echo "no ports for the program"; exit 1; }
  # walk_day="YYYY-MM-DD HH:MM:SS": the program's clock starts there (and runs on).
  if [ -n "${walk_day:-}" ]; then
    local lib
    lib=$(ls /usr/lib/*/faketime/libfaketimeMT.so.1 2>/dev/null | head -1)
    [ -n "$lib" ] || { echo "libfaketime is not installed"; exit 1; }
    (cd "$folder" && LD_PRELOAD=$lib FAKETIME="@$walk_day" FAKETIME_DONT_FAKE_MONOTONIC=1 exec ./Vardeliq) \
      >"$work/run-$name.log" 2>&1 &
  else
    (cd "$folder" && exec ./Vardeliq) >"$work/run-$name.log" 2>&1 &
  fi
  vq=$!
}
stop_program() {
  [ -n "$vq" ] || return 0
  kill "$vq" 2>/dev/null || true
  wait "$vq" 2>/dev/null || true
  vq=""
  sleep 0.5
}

# ---- the main window (walks that set `fail`) ----
# The main window: 1280 x 800 at main_x, main_y; `main` its window. Pictures
# are of the screen cut to it, so that message boxes over it are in them.
main="" main_x=0 main_y=0
where_main() {
  eval "$(xdotool getwindowgeometry --shell "$main")"
  main_x=$X main_y=$Y
}
pixel() {  # colour of one point of the main window, as "r,g,b"
  import -window root -crop "1x1+$((main_x + $1))+$((main_y + $2))" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1,\2,\3/p' | head -1
}
wait_pixel() {  # x y colour [tries]
  wait_for "[ \"\$(pixel $1 $2)\" = $3 ]" "${4:-100}"
}
shot() { import -window root -crop "1280x800+$main_x+$main_y" +repage "$1"; }
# The number of pixels that differ between two pictures within the region
# WxH+X+Y.
differing() {
  convert "$1" -crop "$3" +repage "$work/differing-a.png"
  convert "$2" -crop "$3" +repage "$work/differing-b.png"
  compare -metric AE "$work/differing-a.png" "$work/differing-b.png" null: 2>&1 | sed 's/[^0-9.e+].*//' || true
}
# A page with a web view makes the main window take a new X window: the
# next click finds it again.
at() {
  xdotool getwindowname "$main" >/dev/null 2>&1 || { main=$(window_of_size 1280x800 50) && where_main; }
  click "$main" "$1" "$2"
}
# The release notes of a first start: their button pressed until the
# program marks them read (a click before they show is lost on a loaded
# machine); false when they are not read within 30 s.
read_release_notes() {
  local _
  for _ in $(seq 10); do
    at 829 557
    wait_for 'grep -q "visionmark=1" "$folder/iniconfig/VisionConfig.ini" 2>/dev/null' 30 && return 0
  done
  return 1
}
type_into() {  # x y text: replaces the field's text
  at "$1" "$2"
  xdotool key ctrl+a
  xdotool type --delay 30 "$3"
}
# Starts the program, logs the administrator in and waits for the main
# window: sets main, main_x and main_y and gives its first page a second to
# settle; a step that does not come calls the caller's `fail` with the
# reason. The release notes are left to the caller.
open_main_window() {
  local name=$1 w before
  before=$(starts)
  run_program "$name"
  w=$(login_window) || fail "no login window ($name)"
  log_in "$w"
  wait_for "[ \"\$(starts)\" -gt ${before:-0} ]" || fail "the main window did not start ($name)"
  main=$(window_of_size 1280x800) || fail "no main window of 1280 x 800 ($name)"
  where_main
  sleep 1
}
