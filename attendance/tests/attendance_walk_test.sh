#!/usr/bin/env bash
# The real Vardeliq from a copy of the program folder as the build lays it
# out, under a private X server, driven by mouse and keyboard through the
# attendance pages: the administrator opens the attendance tile, adds a
# shift on the shift page, makes a cycle of it on the cycle page and lays
# the cycle for a department on the department page; the rows are checked
# in the data file. The department's month is then photographed in each of
# the three languages.
# Usage: attendance_walk_test.sh PROGRAM_DIR SCREENSHOT_DIR
set -euo pipefail
program=$1
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../app/tests/xwalk.sh"
xwalk_start
mkdir -p "$shots"
db=$folder/Data/DravikData.db
sql() { sqlite3 -cmd ".timeout 5000" "$db" "$1"; }
fail() {
  [ -n "${main:-}" ] && shot "$shots/attendance_walk_failure.png" 2>/dev/null || true
  report "$1"
  exit 1
}

# The office-building scene (departments), Simplified Chinese; the watchdog
# probe listens on a free port.
mkdir -p "$folder/iniconfig"
port=$(held_port)
printf '[Basic]\nScene=2\nLanguage=0\n[Con]\nServerPort=%s\n' "$port" >"$ini"
set_language() {
  sed -i "s/^Language=.*/Language=$1/" "$ini"
  grep -q "^Language=$1" "$ini" || fail "the language could not be set"
}

# The main window's helpers (where_main, pixel, shot, at, type_into,
# open_main_window) are those of xwalk.sh.

# Colours of the hub: a highlighted group, a message box's title bar.
lit=245,245,245
box=115,195,220
# Group captions of the hub bar (window coordinates).
group_y=(0 100 147 195 243 291 339)
open_group() {
  at 100 "${group_y[$1]}"
  wait_pixel 20 "${group_y[$1]}" "$lit" || fail "group $1 did not open"
  sleep 0.5
}
answer_box() {  # x y of the button to press once the box is up
  wait_pixel 450 360 "$box" 50 || fail "no message box"
  at "$1" "$2"
  wait_for "[ \"\$(pixel 450 360)\" != $box ]" 50 || fail "the message box stayed"
}

# The month's cell of day d: the grid is Monday-first, the 1st at the
# column of its weekday in the first row.
cell_size=70 grid_left=749 grid_top=232
month_start=$(date -d "$(date +%Y-%m-01) +1 month" +%Y-%m-%d)
weekday=$(date -d "$month_start" +%u)
cell_of() {
  local k=$((weekday + $1 - 2))
  cell_col=$((k % 7)) cell_row=$((k / 7))
  cell_x=$((grid_left + cell_col * cell_size + cell_size / 2))
  cell_y=$((grid_top + cell_row * cell_size + cell_size / 2))
}

# ---- first start: the shift, the cycle and the department's run ------------
open_main_window zh
# The release notes show once; their button marks them read.
read_release_notes || fail "the release notes did not close"
# The attendance tile: the hub opens on the shift page.
at 740 364
wait_pixel 20 100 "$lit" || fail "the attendance hub did not open on the shift page"
sleep 0.5

# Shift page: 新增, name and abbreviation, 保 存 (the form's other fields keep
# the new-shift values: 08:00-18:00).
at 260 121
wait_pixel 700 240 239,239,239 50 || fail "新增 opened no form"
type_into 578 301 "Day"
type_into 758 301 "D"
at 980 776
wait_for '[ "$(sql "SELECT COUNT(*) FROM FC_CheckWork WHERE CW_Name = '"'Day'"' AND CW_Abbreviation = '"'D'"'")" = 1 ]' 50 ||
  fail "the shift was not saved: $(sql 'SELECT CW_Name, CW_Abbreviation FROM FC_CheckWork')"
[ "$(sql "SELECT CW_StartTime1 || '-' || CW_EndTime1 FROM FC_CheckWork")" = "08:00:00-18:00:00" ] ||
  fail "the shift's times: $(sql 'SELECT CW_StartTime1, CW_EndTime1 FROM FC_CheckWork')"

# Cycle page: 新增 makes 新建周期1; the shift twice, 保 存, 是.
open_group 2
at 267 92
wait_for '[ "$(sql "SELECT COUNT(*) FROM FC_Cycle")" = 1 ]' 50 || fail "新增 made no cycle"
cycle=$(sql "SELECT CY_Name FROM FC_Cycle")
for _ in 1 2; do
  at 610 146  # Day--D in the shift list
  at 918 150  # 加入
done
at 601 761
answer_box 708 510
wait_for '[ "$(sql "SELECT CY_DayNum || '"':'"' || CY_Work FROM FC_Cycle")" = "2:D;D" ]' 50 ||
  fail "the cycle was not saved: $(sql 'SELECT CY_Name, CY_DayNum, CY_Work FROM FC_Cycle')"

# A department of the organisation (the person page's own work).
sql "INSERT INTO FC_OrganizationalStructure (OS_Address1, OS_Lev, OS_UpperID, OS_Mark, OS_IsWork, OS_Check, OS_LastCWData)
     VALUES ('研发部', 1, 0, 1, 0, 0, '')"

# Department page: the tree's root lists it; mark it, show its month, next
# month, day 10, 周期排班选择, the cycle, 确定.
open_group 3
at 267 155  # the tree root (under the search box and its button)
sleep 0.5
at 418 181  # the mark column of the first row
wait_for '[ "$(sql "SELECT COUNT(*) FROM FC_OrganizationalStructure WHERE OS_Check <> 0")" = 1 ]' 50 ||
  fail "the department was not marked"
at 560 181  # the name: its month
at 939 127  # >
sleep 0.5
cell_of 10
at "$cell_x" "$cell_y"
# The day menu beside the cell (white over the grey cells).
if [ "$cell_col" -le 4 ]; then menu_x=$((cell_x + cell_size / 2 + 48)); else menu_x=$((cell_x - cell_size / 2 - 48)); fi
wait_pixel "$menu_x" $((cell_y + 59)) 255,255,255 50 || fail "no day menu"
at "$menu_x" $((cell_y + 59))  # 周期排班选择
wait_pixel 1000 400 255,255,255 50 || fail "no cycle panel"
at 938 152  # the cycle
at 999 758  # 确定
end=$(date -d "$month_start" +%Y)-12-31
wait_for '[ "$(sql "SELECT OS_IsWork || '"';'"' || OS_LastCWData FROM FC_OrganizationalStructure")" = "1;$end" ]' 300 ||
  fail "the run did not end: $(sql 'SELECT OS_IsWork, OS_LastCWData FROM FC_OrganizationalStructure')"
first=$(date -d "$month_start +9 days" +%Y%m%d)
days=$(( ($(date -d "$end" +%s) - $(date -d "$month_start +9 days" +%s)) / 86400 + 1 ))
[ "$(sql "SELECT COUNT(*) || ';' || MIN(WT_Time) || ';' || MAX(WT_Time) FROM FC_WorkTime WHERE WT_Name = '研发部' AND WT_WorkName = 'D'")" = "$days;$first;${end//-/}" ] ||
  fail "the department's rows: $(sql 'SELECT COUNT(*), MIN(WT_Time), MAX(WT_Time), MIN(WT_WorkName) FROM FC_WorkTime')"
sleep 1
shot "$shots/attendance_month_zh.png"
stop_program

# ---- the month in Traditional Chinese and in English ------------------------
for lang in 1:zh_tw 2:en; do
  set_language "${lang%%:*}"
  open_main_window "${lang#*:}"
  at 740 364
  wait_pixel 20 100 "$lit" || fail "the attendance hub did not open (${lang#*:})"
  open_group 3
  at 267 155
  sleep 0.5
  at 560 181
  at 939 127
  sleep 1
  shot "$shots/attendance_month_${lang#*:}.png"
  stop_program
done
echo "1 passed, 0 failed"
