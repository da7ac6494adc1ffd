#!/usr/bin/env bash
# The real Vardeliq from a copy of the program folder as the build lays it
# out, over a data file filled by attendance_replay (a day shift, a cycle of
# it, one department of four persons, yesterday's passes with one person
# late), under a private X server, driven by mouse and keyboard: the
# attendance tab's "人员排班" lists the persons, two are marked and a cycle
# is laid for them from the 10th of next month; "补签管理" lists the late day,
# it is marked and re-signed through the panel. The rows are checked in the
# data file; screenshots go to SHOT_DIR.
# Usage: person_sign_walk_test.sh PROGRAM_DIR SHOT_DIR
set -euo pipefail
program=$1
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../app/tests/xwalk.sh"
xwalk_start
mkdir -p "$shots" "$folder/iniconfig" "$folder/Data"
data=$folder/Data/DravikData.db
sql() { sqlite3 -cmd ".timeout 5000" "$data" "$1"; }

main="" main_x=0 main_y=0
shot() { import -window root -crop "1280x800+$main_x+$main_y" +repage "$shots/$1.png"; }
fail() {
  [ -n "$main" ] && shot person_sign_walk_failure 2>/dev/null || true
  report "$1"
  exit 1
}
at() { click "$main" "$1" "$2"; }
box=115,195,220  # a message box's title bar
# Presses the message box's button when one is up; false when none came.
answer_box() {
  wait_pixel 450 360 "$box" "${1:-50}" || return 1
  xdotool key Return
  wait_for "[ \"\$(pixel 450 360)\" != $box ]" 50 || fail "the message box stayed"
}

# ---- data: schema, the shift, the cycle, the persons, yesterday's passes ----
"$folder/attendance_replay" --init "$data"
yesterday=$(date -d yesterday +%Y-%m-%d)
ykey=${yesterday//-/}
{
  echo "BEGIN;"
  echo "INSERT INTO FC_CheckWork (CW_Name, CW_Abbreviation, CW_IsEnable, CW_Mode, CW_Num, CW_WorkNun, CW_RestNum,"
  echo "  CW_AllowlateNum, CW_LeaveEarly, CW_HourNum, CW_DayNum, CW_OveTimeNum, CW_ISOpen, CW_ISDirection, CW_IsWork,"
  echo "  CW_StartTime1, CW_StartTimeInt1, CW_StartBeFore1, CW_StartAfter1, CW_EndTime1, CW_EndTimeint1, CW_EndBefore1,"
  echo "  CW_EndAfter1, CW_ISNextday1, CW_HourNum1, CW_DayNum1, CW_IsInCard1, CW_IsOutCard1)"
  echo "  VALUES ('白班', 'DAY', 1, 1, 0, 0, 0, 5, 5, 8, 1, 60, 0, 1, 0, '08:00:00', 480, 60, 60, '17:00:00', 1020,"
  echo "  60, 60, 0, 0, 0, 0, 0);"
  echo "INSERT INTO FC_Cycle (CY_Name, CY_Work, CY_DayNum) VALUES ('两日', 'DAY;DAY', 2);"
  echo "INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_InOut, Dev_IsCW, Dev_State) VALUES ('127.0.0.9', '大门', '', 1, '离线');"
  echo "INSERT INTO FC_OrganizationalStructure (OS_Area, OS_AreaType, OS_Address1, OS_Address2, OS_Lev, OS_UpperID, OS_Mark)"
  echo "  VALUES ('', '', '研发部', '', 1, 0, 1);"
  for i in 1 2 3 4; do
    echo "INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1, Per_Address2, Per_Check)"
    echo "  VALUES ('p$i', 'C00$i', '员工0$i', '研发部', '职员', 0);"
  done
  echo "INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time, WT_STime, WT_PerAuToID, WT_TypeNum, WT_IsMark)"
  echo "  VALUES ('研发部', '', 'DAY', $ykey, '$yesterday', 1, 1, 0);"
  echo "COMMIT;"
} >"$work/seed.sql"
sql ".read $work/seed.sql"
# p1 comes 25 minutes late; the others on time.
{
  echo "p1,127.0.0.9,$yesterday 08:25:00"
  for i in 2 3 4; do echo "p$i,127.0.0.9,$yesterday 07:5$i:00"; done
  for i in 1 2 3 4; do echo "p$i,127.0.0.9,$yesterday 17:0$i:00"; done
} >"$work/passes.csv"
"$folder/attendance_replay" "$data" "$work/passes.csv" --scene 2
[ "$(sql "SELECT WR_DelayNum || ';' || WR_UOK1 FROM FC_WorkRecord WHERE WR_PersonID = 'p1'")" = "1;2" ] ||
  fail "replay: p1's day $(sql "SELECT WR_DelayNum, WR_UOK1 FROM FC_WorkRecord WHERE WR_PersonID = 'p1'")"
port=$(held_port)
printf '[Basic]\r\nScene=2\r\nLanguage=0\r\n[Con]\r\nServerPort=%s\r\n' "$port" >"$ini"
rm -rf "$folder/LOG"

# ---- start and login ----
run_program walk
w=$(login_window) || fail "no login window"
log_in "$w"
wait_for '[ "$(starts)" = 1 ]' || fail "the main window did not start"
main=$(window_of_size 1280x800) || fail "no main window of 1280 x 800"
eval "$(xdotool getwindowgeometry --shell "$main")"
main_x=$X main_y=$Y
sleep 1
read_release_notes || fail "the release notes stayed"
at 740 364  # the attendance tile: the hub opens on the shift page
lit=245,245,245
wait_pixel 20 100 "$lit" || fail "the attendance hub did not open"
sleep 0.5
group_y=(0 100 147 195 243 291 339)
open_group() {
  at 100 "${group_y[$1]}"
  wait_pixel 20 "${group_y[$1]}" "$lit" || fail "group $1 did not open"
  sleep 0.8
}

# ---- 人员排班: list everybody, mark two, lay the cycle from the 10th of next month ----
open_group 4
marked() { sql "SELECT COUNT(*) FROM FC_person WHERE Per_Check <> 0"; }
sql "UPDATE FC_person SET Per_Check = -1 WHERE Per_PersonId = 'p4'"  # left by another page: the list clears it
at 463 101  # 全部
wait_for '[ "$(marked)" = 0 ]' 50 || fail "the list load did not clear the marks"
at 422 214  # the mark column of rows 1 and 2
at 422 254
wait_for '[ "$(marked)" = 2 ]' 50 || fail "$(marked) persons marked"
chosen=$(sql "SELECT Per_PersonId FROM FC_person WHERE Per_Check <> 0 ORDER BY Per_PersonId" | tr '\n' ' ')
at 577 214  # the first person's month
at 955 127  # > : next month
sleep 0.5
# Day 10 of next month: the grid is Monday-first, 68-pixel cells.
month_start=$(date -d "$(date +%Y-%m-01) +1 month" +%Y-%m-%d)
weekday=$(date -d "$month_start" +%u)
k=$((weekday + 10 - 2))
cell_x=$((798 + 68 * (k % 7))) cell_y=$((262 + 68 * (k / 7)))
at "$cell_x" "$cell_y"
sleep 0.5
# The day menu beside the cell: "周期排班选择" is its third item.
if [ $((k % 7)) -le 4 ]; then menu_x=$((cell_x + 82)); else menu_x=$((cell_x - 82)); fi
wait_pixel "$menu_x" $((cell_y + 58)) 255,255,255 50 || fail "no day menu"
at "$menu_x" $((cell_y + 58))
wait_pixel 1200 400 255,255,255 50 || fail "no cycle panel"
at 1005 150  # the cycle "两日"
at 1007 757  # 确定
end=$(date -d "$month_start" +%Y)-12-31
first=$(date -d "$month_start +9 days" +%Y%m%d)
days=$(( ($(date -d "$end" +%s) - $(date -d "$month_start +9 days" +%s)) / 86400 + 1 ))
wait_for '[ "$(sql "SELECT COUNT(*) FROM FC_person WHERE Per_IsCW = 1 AND Per_EndTime = '"'$end'"'")" = 2 ]' 300 ||
  fail "the cycle run did not end: $(sql 'SELECT Per_PersonId, Per_IsCW, Per_EndTime FROM FC_person')"
for p in $chosen; do
  [ "$(sql "SELECT COUNT(*) || ';' || MIN(WT_Time) || ';' || MAX(WT_Time) || ';' || SUM(WT_IsFirstTime) FROM FC_WorkTime WHERE WT_Name = '$p' AND WT_TypeNum = 2 AND WT_WorkName = 'DAY'")" = "$days;$first;${end//-/};1" ] ||
    fail "$p's rows: $(sql "SELECT COUNT(*), MIN(WT_Time), MAX(WT_Time) FROM FC_WorkTime WHERE WT_Name = '$p'")"
done
[ "$(sql "SELECT COUNT(*) FROM FC_WorkTime WHERE WT_TypeNum = 2")" = $((2 * days)) ] || fail "rows of persons not marked"
sleep 1
shot person_sign_walk_month

# ---- 补签管理: the late day of yesterday, marked and re-signed ----
open_group 5
rmarked() { sql "SELECT COUNT(*) FROM FC_WorkRecord WHERE WR_Select <> 0"; }
at 466 93  # 上班补签: this month's rows up to yesterday
sleep 1
if answer_box 10; then
  # The first of the month: yesterday lies before the month and the end
  # may not pass it: both pickers take yesterday (month and day typed; a
  # typed year is not taken, so on the 1st of January it steps down once).
  for x in 444 565; do
    at "$x" 97
    xdotool key ctrl+a
    xdotool type --delay 50 "$yesterday"
    if [ "$(date +%Y)" != "${yesterday:0:4}" ]; then
      at "$x" 97
      xdotool key Down
    fi
  done
  at 1176 130  # 查 询
  sleep 1
fi
at 430 198  # the late day's mark
wait_for '[ "$(rmarked)" = 1 ]' 50 || fail "$(rmarked) day rows marked"
[ "$(sql "SELECT WR_PersonID FROM FC_WorkRecord WHERE WR_Select <> 0")" = p1 ] || fail "not p1's row marked"
at 573 781  # 确 定: the re-sign panel (type 全部: every kind ticked)
wait_pixel 1000 600 255,255,255 50 || fail "no re-sign panel"
sleep 0.5
shot person_sign_walk_panel
at 1075 413  # 确 定 of the panel: the pass
wait_pixel 450 360 "$box" 100 || fail "no message at the end of the pass"
sleep 0.5
shot person_sign_walk_resigned
xdotool key Return
p1day() { sql "SELECT WR_DelayNum || ';' || WR_DelayMinute || ';' || WR_UOK1 || ';' || WR_UTime1 FROM FC_WorkRecord WHERE WR_PersonID = 'p1'"; }
wait_for '[ "$(p1day)" = "0;0;1;$yesterday 08:00:00" ]' 50 || fail "p1's day: $(p1day)"
[ "$(sql "SELECT SS_Datetime || ';' || SS_IsSign || ';' || SS_Mode FROM FC_SupplementarySign WHERE SS_PerCode = 'C001' AND SS_Type = '签到' AND SS_IsSignInt = 1")" = "$yesterday 08:00:00;是;忘记打卡" ] ||
  fail "p1's sign rows: $(sql "SELECT SS_Type, SS_Datetime, SS_IsSignInt, SS_Mode FROM FC_SupplementarySign WHERE SS_PerCode = 'C001'")"
[ "$(sql "SELECT COUNT(*) FROM FC_SupplementarySign WHERE SS_IsSignInt = 1")" = 1 ] || fail "other rows were re-signed"
# The sign list shows it.
at 638 781  # 取 消: back to the sign list
sleep 0.5
at 1090 133  # 查 询
sleep 1
shot person_sign_walk_signs
stop_program
echo "screenshots: $shots/person_sign_walk_month.png $shots/person_sign_walk_panel.png $shots/person_sign_walk_resigned.png"
echo "1 passed, 0 failed"
