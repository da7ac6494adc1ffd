#!/usr/bin/env bash
# The real Vardeliq from a copy of the program folder as the build lays it
# out, over a data file filled by attendance_replay (a day shift, one
# department of two persons, yesterday's passes with one person 20 minutes
# late), under a private X server, driven by mouse and keyboard: "补签管理"
# lists the late days, the late day is marked and re-signed as late through
# the panel; the day row then holds the full day without absence, and the
# "出勤符号" sheet of the month shows the day as normal ("√"). The sheet and
# the "出勤月报" report are photographed in each of the three languages, at
# their first columns and scrolled right to their last, where their frozen
# columns stay as they were; screenshots go to SHOT_DIR.
# Usage: resign_symbols_walk_test.sh PROGRAM_DIR SHOT_DIR
set -euo pipefail
program=$1
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../app/tests/xwalk.sh"
xwalk_start
mkdir -p "$shots" "$folder/iniconfig" "$folder/Data"
data=$folder/Data/DravikData.db
sql() { sqlite3 -cmd ".timeout 5000" "$data" "$1"; }
snap() { shot "$shots/resign_symbols_walk_$1.png"; }
fail() {
  [ -n "$main" ] && snap failure 2>/dev/null || true
  report "$1"
  exit 1
}
box=115,195,220  # a message box's title bar
lit=245,245,245  # a highlighted group of the hub
answer_box() {   # presses the message box's button; false when none came
  wait_pixel 450 360 "$box" "${1:-50}" || return 1
  xdotool key Return
  wait_for "[ \"\$(pixel 450 360)\" != $box ]" 50 || fail "the message box stayed"
}
set_language() {
  sed -i "s/^Language=.*/Language=$1/" "$ini"
  grep -q "^Language=$1" "$ini" || fail "the language could not be set"
}

# ---- data: schema, the shift, the persons, yesterday's passes ----
"$folder/attendance_replay" --init "$data"
yesterday=$(date -d yesterday +%Y-%m-%d)
ykey=${yesterday//-/}
yday=$((10#${yesterday:8:2}))
ym=${yesterday:0:7}
{
  echo "BEGIN;"
  echo "INSERT INTO FC_CheckWork (CW_Name, CW_Abbreviation, CW_IsEnable, CW_IsEnableStr, CW_Mode, CW_ModeStr, CW_Num, CW_WorkNun, CW_RestNum,"
  echo "  CW_AllowlateNum, CW_LeaveEarly, CW_HourNum, CW_DayNum, CW_OveTimeNum, CW_ISOpen, CW_ISDirection, CW_IsWork,"
  echo "  CW_StartTime1, CW_StartTimeInt1, CW_StartBeFore1, CW_StartAfter1, CW_EndTime1, CW_EndTimeint1, CW_EndBefore1,"
  echo "  CW_EndAfter1, CW_ISNextday1, CW_HourNum1, CW_DayNum1, CW_IsInCard1, CW_IsOutCard1)"
  echo "  VALUES ('白班', 'DAY', 1, '启用', 1, '固定时间', 0, 0, 0, 5, 5, 8, 1, 60, 0, 1, 0, '08:00:00', 480, 60, 60, '17:00:00', 1020,"
  echo "  60, 60, 0, 0, 0, 0, 0);"
  echo "INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_InOut, Dev_IsCW, Dev_State) VALUES ('127.0.0.9', '大门', '', 1, '离线');"
  echo "INSERT INTO FC_OrganizationalStructure (OS_Area, OS_AreaType, OS_Address1, OS_Address2, OS_Lev, OS_UpperID, OS_Mark)"
  echo "  VALUES ('', '', '研发部', '', 1, 0, 1);"
  for i in 1 2; do
    echo "INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1, Per_Address2, Per_Check)"
    echo "  VALUES ('p$i', 'C00$i', '员工0$i', '研发部', '职员', 0);"
  done
  echo "INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time, WT_STime, WT_PerAuToID, WT_TypeNum, WT_IsMark)"
  echo "  VALUES ('研发部', '', 'DAY', $ykey, '$yesterday', 1, 1, 0);"
  echo "COMMIT;"
} >"$work/seed.sql"
sql ".read $work/seed.sql"
# p1 comes 20 minutes late; p2 on time.
printf '%s\n' "p1,127.0.0.9,$yesterday 08:20:00" "p2,127.0.0.9,$yesterday 07:55:00" \
  "p1,127.0.0.9,$yesterday 17:00:00" "p2,127.0.0.9,$yesterday 17:02:00" >"$work/passes.csv"
"$folder/attendance_replay" "$data" "$work/passes.csv" --scene 2
p1day() {
  sql "SELECT WR_DelayNum || ';' || printf('%g', WR_WorkHour) || ';' || WR_NoWorkMinute || ';' || WR_NoWorkNum
       FROM FC_WorkRecord WHERE WR_PersonID = 'p1'"
}
[ "$(p1day)" = "1;7.67;20;1" ] || fail "replay: p1's day $(p1day)"
port=$(held_port)
printf '[Basic]\r\nScene=2\r\nLanguage=0\r\n[Con]\r\nServerPort=%s\r\n' "$port" >"$ini"
rm -rf "$folder/LOG"

# ---- start and login ----
open_main_window zh
read_release_notes || fail "the release notes stayed"
at 740 364  # the attendance tile: the hub opens on the shift page
wait_pixel 20 100 "$lit" || fail "the attendance hub did not open"
sleep 0.5
group_y=(0 100 147 195 243 291 339)
open_group() {
  at 100 "${group_y[$1]}"
  wait_pixel 20 "${group_y[$1]}" "$lit" || fail "group $1 did not open"
  sleep 0.8
}

# ---- 补签管理: yesterday's late day, marked and re-signed as late ----
open_group 5
rmarked() { sql "SELECT COUNT(*) FROM FC_WorkRecord WHERE WR_Select <> 0"; }
at 466 93  # 上班补签: the rows from the first of yesterday's month
sleep 1
# No message at opening, on the 1st of a month too.
! answer_box 10 || fail "the re-sign list opened with a message"
at 956 97  # the kind: 迟到, the highlighted item readable
sleep 0.3
xdotool key Down
sleep 0.3
snap type_list
xdotool key Return
sleep 0.3
at 1176 136  # 查 询
sleep 1
snap records
at 430 198  # the late day's mark
wait_for '[ "$(rmarked)" = 1 ]' 50 || fail "$(rmarked) day rows marked"
[ "$(sql "SELECT WR_PersonID FROM FC_WorkRecord WHERE WR_Select <> 0")" = p1 ] || fail "not p1's row marked"
at 573 781  # 确 定: the re-sign panel, late re-sign ticked alone
wait_pixel 1000 600 255,255,255 50 || fail "no re-sign panel"
sleep 0.5
snap panel
at 1075 413  # 确 定 of the panel: the pass
wait_pixel 450 360 "$box" 100 || fail "no message at the end of the pass"
sleep 0.5
snap resigned
xdotool key Return
wait_for '[ "$(p1day)" = "0;8;0;0" ]' 50 || fail "p1's day after the re-sign: $(p1day)"
[ "$(sql "SELECT printf('%g', DWR_WorkHour) || ';' || DWR_NoWorkNum || ';' || DWR_DelayNum FROM FC_DepartmentWorkRecord")" = "16;0;0" ] ||
  fail "the department day: $(sql 'SELECT DWR_WorkHour, DWR_NoWorkNum, DWR_DelayNum FROM FC_DepartmentWorkRecord')"

# ---- 统计报表, "出勤符号": the month of yesterday, in each language ----
symbol() { sql "SELECT COALESCE(MT_Day$yday, '') FROM FC_MonthTotal WHERE MT_PerName = '员工0$1' AND MT_Month = '$ym'"; }
# Pictures of a report before and after scrolling right to its end: the
# frozen columns (the first WIDTH pixels of the grid at least) are the same
# in both, the far right of the grid is not.
same_frozen() {
  local before=$1 after=$2 width=$3 moved kept
  kept=$(differing "$before" "$after" "${width}x84+412+186")
  moved=$(differing "$before" "$after" "260x84+1000+186")
  [ "$kept" = 0 ] && [ "${moved:-0}" != 0 ]
}
# Scrolled right to the last column: the day columns pass under the frozen
# columns, which stay where they were. NAME names the pictures.
scrolled_right() {
  local name=$1 width=$2
  snap "${name}_left"
  xdotool mousemove --window "$main" 1240 756 click --repeat 40 --delay 40 1
  sleep 0.5
  snap "$name"
  same_frozen "$shots/resign_symbols_walk_${name}_left.png" "$shots/resign_symbols_walk_$name.png" "$width" ||
    fail "the frozen columns of $name moved, or the grid did not scroll"
}
# The pickers show yesterday's month: on the first of a month, its month is
# typed into the month section (the year stepped down in January).
yesterdays_month() {
  if [ "$ym" != "$(date +%Y-%m)" ]; then
    for x in 440 542; do
      at "$x" 122
      [ "${ym:0:4}" != "$(date +%Y)" ] && xdotool key Down
      xdotool key Tab
      xdotool type --delay 50 "${ym:5:2}"
      sleep 0.2
    done
  fi
}
symbols_sheet() {
  local lang=$1
  open_group 6
  at 1156 159  # the tile "出勤符号"
  sleep 1.5
  yesterdays_month
  sql "DELETE FROM FC_MonthTotal"
  at 1134 161  # 查 询: the sheet is rebuilt on its worker thread
  wait_for '[ "$(sql "SELECT COUNT(*) FROM FC_MonthTotal")" = 2 ]' 200 || fail "the sheet holds no rows ($lang)"
  [ "$(symbol 1)" = "√" ] && [ "$(symbol 2)" = "√" ] || fail "the re-signed day shows '$(symbol 1)' ($lang)"
  sleep 2  # "考勤数据统计完成", then the page
  scrolled_right "symbols_$lang" 250  # mark to code
  # "出勤月报": the department's month, scrolled right the same way.
  at 1242 84  # 返回: the tiles
  sleep 1
  at 655 301  # the tile "出勤月报"
  sleep 1.5
  yesterdays_month
  sql "DELETE FROM FC_MonthTotal"
  at 1134 161  # 查 询
  wait_for '[ "$(sql "SELECT COUNT(*) FROM FC_MonthTotal WHERE MT_PerNum IS NOT NULL")" = 1 ]' 200 ||
    fail "the monthly report holds no row ($lang)"
  sleep 2
  scrolled_right "monthly_$lang" 230  # mark to month
}
symbols_sheet zh
stop_program
for lang in 1:zh_tw 2:en; do
  set_language "${lang%%:*}"
  open_main_window "${lang#*:}"
  at 740 364
  wait_pixel 20 100 "$lit" || fail "the attendance hub did not open (${lang#*:})"
  sleep 0.5
  snap "shifts_${lang#*:}"  # the shift list: mode and state in the language
  symbols_sheet "${lang#*:}"
  stop_program
done
# ---- the re-sign page on the 1st of a month, the day set here ----
set_language 0
walk_day="$(date -d "$(date +%Y-%m-01) -1 month" +%Y-%m-%d) 10:00:00"  # last month's 1st
open_main_window first
at 740 364
wait_pixel 20 100 "$lit" || fail "the attendance hub did not open (on the 1st)"
sleep 0.5
open_group 5
at 466 93  # 上班补签
sleep 1
! answer_box 20 || fail "the re-sign list opened with a message on the 1st"
snap resign_on_first
stop_program
walk_day=""
echo "screenshots: $shots/resign_symbols_walk_{records,panel,resigned,type_list,shifts_zh_tw,shifts_en,resign_on_first}.png," \
  "$shots/resign_symbols_walk_{symbols,monthly}_{zh,zh_tw,en}{_left,}.png"
echo "1 passed, 0 failed"
