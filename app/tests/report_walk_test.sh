#!/usr/bin/env bash
# The real Vardeliq from a copy of the program folder as the build lays it
# out, over a data file filled by attendance_replay (persons of two
# departments, a day shift, passes of this month with late, early and absent
# days), under a private X server, driven by mouse and keyboard: login, the
# attendance wizard's "统计报表", tile 2 "考勤明细": query, mark the shown
# page, export through the save dialog and check the CSV file; then tile 8
# "出勤日报": query. Screenshots of both pages go to SHOT_DIR.
# Usage: report_walk_test.sh PROGRAM_DIR SHOT_DIR
set -euo pipefail
program=$1
shots=$2
work=$(mktemp -d)
folder=$work/program
cp -a "$program" "$folder"
rm -rf "$folder/iniconfig" "$folder/Data" "$folder/LOG"
mkdir -p "$shots" "$folder/iniconfig" "$folder/Data"

display=""
for n in $(seq 200 259); do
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
data=$folder/Data/DravikData.db
day=$(date +%Y%m%d)
month_start=$(date +%Y-%m-01)
today=$(date +%Y-%m-%d)

# ---- data: schema by attendance_replay --init, rules and persons, passes ----
"$folder/attendance_replay" --init "$data"
depts=("研发部" "市场部")
{
  echo "BEGIN;"
  echo "INSERT INTO FC_CheckWork (CW_Name, CW_Abbreviation, CW_IsEnable, CW_Mode, CW_Num, CW_WorkNun, CW_RestNum,"
  echo "  CW_AllowlateNum, CW_LeaveEarly, CW_HourNum, CW_DayNum, CW_OveTimeNum, CW_ISOpen, CW_ISDirection, CW_IsWork,"
  echo "  CW_StartTime1, CW_StartTimeInt1, CW_StartBeFore1, CW_StartAfter1, CW_EndTime1, CW_EndTimeint1, CW_EndBefore1,"
  echo "  CW_EndAfter1, CW_ISNextday1, CW_HourNum1, CW_DayNum1, CW_IsInCard1, CW_IsOutCard1)"
  echo "  VALUES ('白班', 'DAY', 1, 1, 0, 0, 0, 5, 5, 8, 1, 60, 0, 1, 0, '08:00:00', 480, 60, 60, '17:00:00', 1020,"
  echo "  60, 60, 0, 0, 0, 0, 0);"
  echo "INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_InOut, Dev_IsCW, Dev_State) VALUES ('127.0.0.9', '大门', '', 1, '离线');"
  i=0
  for d in "${depts[@]}"; do
    echo "INSERT INTO FC_OrganizationalStructure (OS_Area, OS_AreaType, OS_Address1, OS_Address2, OS_Lev, OS_UpperID, OS_Mark)"
    echo "  VALUES ('', '', '$d', '', 1, 0, 1);"
    for k in $(seq 1 8); do
      i=$((i + 1))
      name="员工$(printf %02d $i)"
      [ $i = 3 ] && name='王"小,二'   # a quote and a comma: the CSV must keep it whole
      echo "INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1, Per_Address2)"
      echo "  VALUES ('p$i', 'C$(printf %03d $i)', '${name//\'/\'\'}', '$d', '职员');"
    done
  done
  d0=$month_start
  while [[ "$d0" < "$today" || "$d0" == "$today" ]]; do
    for d in "${depts[@]}"; do
      echo "INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time, WT_STime, WT_PerAuToID, WT_TypeNum, WT_IsMark)"
      echo "  SELECT '$d', '', 'DAY', ${d0//-/}, '$d0', OS_AutoId, 1, 0 FROM FC_OrganizationalStructure WHERE OS_Address1 = '$d';"
    done
    d0=$(date -d "$d0 + 1 day" +%Y-%m-%d)
  done
  echo "COMMIT;"
} >"$work/seed.sql"
sqlite3 "$data" <"$work/seed.sql"

# Passes: person p(i) on day n comes late when (i+n) % 5 = 0, leaves early
# when (i+n) % 7 = 0 and is absent when (i+n) % 11 = 0.
: >"$work/passes.csv"
d0=$month_start
n=0
while [[ "$d0" < "$today" || "$d0" == "$today" ]]; do
  n=$((n + 1))
  for i in $(seq 1 16); do
    (( (i + n) % 11 == 0 )) && continue
    in="07:5$((i % 10))"; out="17:0$((i % 10))"
    (( (i + n) % 5 == 0 )) && in="08:2$((i % 10))"
    (( (i + n) % 7 == 0 )) && out="16:3$((i % 10))"
    echo "p$i,127.0.0.9,$d0 $in:00" >>"$work/passes.csv"
    echo "p$i,127.0.0.9,$d0 $out:00" >>"$work/passes.csv"
  done
  d0=$(date -d "$d0 + 1 day" +%Y-%m-%d)
done
"$folder/attendance_replay" "$data" "$work/passes.csv" --scene 0 --complete "$today"
rows=$(sqlite3 "$data" "SELECT COUNT(*) FROM FC_WorkRecord WHERE WR_Pername <> ''")
drows=$(sqlite3 "$data" "SELECT COUNT(*) FROM FC_DepartmentWorkRecord")
[ "$rows" -ge 16 ] && [ "$drows" -ge 2 ] || { echo "replay made $rows day rows and $drows department rows"; exit 1; }
printf '[Basic]\r\nScene=0\r\n' >"$ini"
rm -rf "$folder/LOG"

# ---- helpers ----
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
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep "${4:-0.4}"; }
wait_for() {
  local tries=${2:-400}
  for _ in $(seq "$tries"); do eval "$1" && return 0; sleep 0.1; done
  return 1
}
starts() { grep -c "软件启动" "$folder/LOG/$day/InitSoft.txt" 2>/dev/null || true; }
shot() { import -window root "$shots/$1.png"; }
report() {
  echo "--- $1"
  echo "settings:"; cat "$ini" 2>/dev/null
  echo "InitSoft.txt:"; cat "$folder/LOG/$day/InitSoft.txt" 2>/dev/null
  echo "program output:"; cat "$work"/run*.log 2>/dev/null
  shot "failure" 2>/dev/null || true
  echo "screen at the failure: $shots/failure.png"
}

# ---- start and login ----
(cd "$folder" && exec ./Vardeliq) >"$work/run1.log" 2>&1 &
vq=$!
w=$(login_window) || { report "no login window"; exit 1; }
sleep 2  # the login window connects the database first
click "$w" 240 177  # password field
xdotool type --delay 20 "580947"
xdotool key Return
wait_for '[ "$(starts)" = 1 ]' || { report "the main window did not start"; exit 1; }
sleep 3
shot main
echo "STOP HERE"; sleep 1000
