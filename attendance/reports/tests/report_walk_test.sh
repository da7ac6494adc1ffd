#!/usr/bin/env bash
# The real Vardeliq from a copy of the program folder as the build lays it
# out, over a data file filled by attendance_replay (persons of two
# departments, a day shift, passes of this month with late, early and absent
# days), under a private X server, driven by mouse and keyboard: login, the
# attendance wizard's "统计报表", tile 2 "考勤明细": query, mark the shown
# page and a row of page 2, export through the save dialog and check the CSV
# file; then tile 8 "出勤日报": query and page check; then the monthly sheets
# rebuilt on their worker thread: tile 6 "出勤符号" (every cell checked
# against the day rows, select-all, export), tiles 4 and 5 (hours, times) and
# tile 9 "出勤月报" (select-all, export). Screenshots go to SHOT_DIR.
# Usage: report_walk_test.sh PROGRAM_DIR SHOT_DIR
set -euo pipefail
program=$1
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../../app/tests/xwalk.sh"
xwalk_start
mkdir -p "$shots" "$folder/iniconfig" "$folder/Data"

data=$folder/Data/DravikData.db
month_start=$(date +%Y-%m-01)
today=$(date +%Y-%m-%d)

# ---- helpers ----
# The main window: 1280 x 800; pictures are of the screen cut to it, so that
# message boxes over the window are in them.
main="" main_x=0 main_y=0
shot() { import -window root -crop "1280x800+$main_x+$main_y" +repage "$shots/$1.png"; }
fail() {
  [ -n "$main" ] && shot report_walk_failure 2>/dev/null || true
  report "$1"
  exit 1
}
pause() { sleep "$1"; }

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
# when (i+n) % 7 = 0 and is absent when (i+n) % 11 = 0 after the first day
# (on the 1st of a month every person has a day row).
: >"$work/passes.csv"
d0=$month_start
n=0 days=0  # person days with passes
while [[ "$d0" < "$today" || "$d0" == "$today" ]]; do
  n=$((n + 1))
  for i in $(seq 1 16); do
    (( n > 1 && (i + n) % 11 == 0 )) && continue
    in="07:5$((i % 10))"; out="17:0$((i % 10))"
    (( (i + n) % 5 == 0 )) && in="08:2$((i % 10))"
    (( (i + n) % 7 == 0 )) && out="16:3$((i % 10))"
    echo "p$i,127.0.0.9,$d0 $in:00" >>"$work/passes.csv"
    echo "p$i,127.0.0.9,$d0 $out:00" >>"$work/passes.csv"
    days=$((days + 1))
  done
  d0=$(date -d "$d0 + 1 day" +%Y-%m-%d)
done
"$folder/attendance_replay" "$data" "$work/passes.csv" --scene 0 --complete "$today"
rows=$(sqlite3 "$data" "SELECT COUNT(*) FROM FC_WorkRecord WHERE WR_Pername <> ''")
drows=$(sqlite3 "$data" "SELECT COUNT(*) FROM FC_DepartmentWorkRecord")
[ "$rows" -ge "$days" ] && [ "$drows" -ge 2 ] || fail "replay made $rows day rows and $drows department rows"
# Scene 0 skips the scene panel; the watchdog probe listens on a free port.
port=$(held_port)
printf '[Basic]\r\nScene=0\r\n[Con]\r\nServerPort=%s\r\n' "$port" >"$ini"
rm -rf "$folder/LOG"

# ---- start and login ----
open_main_window walk
# The release notes show once; their button marks them read.
read_release_notes || fail "the release notes stayed"
click "$main" 1168 187  # "考勤向导"
click "$main" 1215 165; pause 1.5  # "统计报表": the hub's group 6, the report menu
shot report_walk_menu

# ---- tile 2, the attendance detail ----
sql() { sqlite3 -cmd ".timeout 5000" "$data" "$1"; }
marked() { sql "SELECT COUNT(*) FROM FC_WorkRecord WHERE WR_Select <> 0"; }
# A mark left by an earlier session: the query clears it.
sql "UPDATE FC_WorkRecord SET WR_Select = -1 WHERE WR_AutoId = (SELECT MIN(WR_AutoId) FROM FC_WorkRecord)"
click "$main" 488 159; pause 2     # tile "考勤明细"
click "$main" 1146 161; pause 2    # "查 询" (this month)
wait_for '[ "$(marked)" = 0 ]' 100 || { fail "the query did not clear the marks"; }
click "$main" 414 161; pause 1     # page check "本页": the ten rows of page 1
wait_for '[ "$(marked)" = 10 ]' 100 || { fail "the page check marked $(marked) rows"; }
month="WR_Time >= ${month_start//-/} AND WR_Time <= $day AND WR_Pername <> ''"
order="WR_Time DESC, WR_Address1 DESC, WR_Pername DESC, WR_AutoId DESC"
first10=$(sql "SELECT COUNT(*) FROM (SELECT WR_AutoId, WR_Select FROM FC_WorkRecord WHERE $month ORDER BY $order LIMIT 10) WHERE WR_Select <> 0")
[ "$first10" = 10 ] || { fail "the marked rows are not those of page 1"; }
sleep 0.5
shot report_walk_detail
click "$main" 1093 782; pause 1.5  # ">" page 2
click "$main" 603 229; pause 1     # a click on the name of its first row toggles it
wait_for '[ "$(marked)" = 11 ]' 100 || { fail "the row click left $(marked) marked rows"; }

# Export through the save dialog: a name without extension gets ".csv".
dialog_window() {
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    [ "$w" != "$main" ] && xdotool getwindowname "$w" | grep -q . && { echo "$w"; return 0; }
  done
  return 1
}
# "导出" of the shown page into $work/NAME.csv; SHOT names the picture taken
# with the success message on the screen.
export_to() {
  local name=$1 picture=${2:-}
  click "$main" 1257 161; pause 2    # "导出"
  wait_for 'dlg=$(dialog_window)' 100 || { fail "no save dialog"; }
  # The dialog is Qt's own (624 x 408, no native one under a bare X server);
  # a click in its file name field gives that field the keyboard.
  sleep 0.5
  click "$dlg" 319 357
  xdotool key ctrl+a
  xdotool type --delay 10 "$work/$name"
  sleep 0.2
  xdotool key Return
  csv=$work/$name.csv
  wait_for '[ -s "$csv" ]' 100 || { fail "no file $csv"; }
  sleep 1
  [ -n "$picture" ] && shot "$picture"
  xdotool key Return          # "确定" of "数据成功导出至："
  sleep 0.5
}
sql "SELECT WR_PerCodeID FROM FC_WorkRecord WHERE WR_Select <> 0 AND $month ORDER BY $order" >"$work/marked.txt"
export_to export report_walk_exported
if ls "$folder"/*.csv >/dev/null 2>&1; then fail "a file was written into the program folder"; fi
python3 - "$csv" "$work/marked.txt" <<'PY' || { fail "the exported file is wrong"; }
import csv, io, sys
raw = open(sys.argv[1], "rb").read()
want = open(sys.argv[2], encoding="utf-8").read().split()
assert raw.startswith(b"\xef\xbb\xbf"), "no byte-order mark"
text = raw[3:].decode("utf-8")
assert text.endswith("\r\n") and "\n" not in text.replace("\r\n", ""), "lines must end with CR LF"
rows = list(csv.reader(io.StringIO(text, newline="")))
head = rows[0]
assert head[:4] == ["人员编号", "人员姓名", "楼栋单元", "身份"], head[:4]
assert "假日加班天数" in head and "假日加班小时" in head, "titles not trimmed"
assert len(head) == 37, len(head)  # columns 3 to 39, the hidden ones too
body = rows[1:]
assert [r[0] for r in body] == want, ([r[0] for r in body], want)
assert all(len(r) == len(head) for r in body), "a row with a different number of cells"
assert any(r[1] == '王"小,二' for r in body), "the name with a quote and a comma was not kept whole"
print("csv: %d rows" % len(body))
PY

# ---- tile 8, the department daily report ----
dmarked() { sql "SELECT COUNT(*) FROM FC_DepartmentWorkRecord WHERE DWR_Select <> 0"; }
click "$main" 1242 84; pause 1     # "返回": the tiles
click "$main" 488 301; pause 2     # tile "出勤日报"
click "$main" 1146 161; pause 2    # "查 询"
click "$main" 414 161; pause 1     # page check
page1=$(( drows < 10 ? drows : 10 ))  # early in a month the page holds fewer rows
wait_for '[ "$(dmarked)" = "$page1" ]' 100 || { fail "the daily page marked $(dmarked) rows"; }
sleep 0.5
shot report_walk_daily

# ---- the monthly sheets: each run rebuilds FC_MonthTotal on its worker thread ----
ym=${month_start:0:7}
mt() { sql "SELECT COUNT(*) FROM FC_MonthTotal${1:+ WHERE $1}"; }
persons=$(sql "SELECT COUNT(DISTINCT Per_AutoID) FROM FC_WorkRecord WHERE WR_Time >= ${month_start//-/} AND WR_Pername <> ''")
# Tile N of the menu, then "查 询" over this month; CONDITION tells the new sheet.
sheet() {
  local x=$1 y=$2 rows=$3 condition=$4
  click "$main" 1242 84; pause 1     # "返回": the tiles
  click "$main" "$x" "$y"; pause 2
  click "$main" 1146 161             # "查 询": the run starts
  wait_for '[ "$(mt)" = "$rows" ] && [ "$(mt "$condition")" = "$rows" ]' 200 || fail "the sheet holds $(mt) rows"
  pause 1.5                          # "考勤数据统计完成" for 500 ms, then page 1
}
sheet 1156 159 "$persons" "MT_Month = '$ym' AND MT_Day1 IN ('√', 'X')"   # tile 6 "出勤符号"
python3 - "$data" "$ym" <<'PY' || fail "the symbols sheet does not follow the day rows"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
ym = sys.argv[2]
want = {}
for per, day, late, early, absent in db.execute(
        "SELECT Per_AutoID, WR_Time % 100, WR_DelayNum, WR_LeaveearlyNum, WR_NoWorkNum FROM FC_WorkRecord "
        "WHERE WR_STime LIKE ? AND WR_Pername <> ''", (ym + "%",)):
    want.setdefault(per, {})[day] = "√" if not (late or early or absent) else "X"
codes = dict(db.execute("SELECT Per_AutoID, WR_PerCodeID FROM FC_WorkRecord WHERE WR_Pername <> ''"))
cols = ", ".join("MT_Day%d" % d for d in range(1, 32))
got = {code: row for code, *row in db.execute("SELECT MT_PerCode, %s FROM FC_MonthTotal" % cols)}
assert len(got) == len(want), (len(got), len(want))
for per, days in want.items():
    row = got[codes[per]]
    for d in range(1, 32):
        assert row[d - 1] == days.get(d, ""), (codes[per], d, row[d - 1], days.get(d, ""))
print("symbols: %d persons checked" % len(want))
PY
click "$main" 474 161; pause 1     # "全选": every row of the sheet
wait_for '[ "$(mt "MT_Check <> 0")" = "$persons" ]' 100 || fail "select-all marked $(mt "MT_Check <> 0") rows"
shot report_walk_symbols
export_to symbols
python3 - "$csv" "$ym" "$persons" <<'PY' || fail "the exported symbols sheet is wrong"
import csv, io, sys
raw = open(sys.argv[1], "rb").read()
assert raw.startswith(b"\xef\xbb\xbf"), "no byte-order mark"
rows = list(csv.reader(io.StringIO(raw[3:].decode("utf-8"), newline="")))
head = rows[0]
assert head[:4] == ["姓名", "人员编号", "楼栋单元", "月份"], head[:4]
assert head[4:35] == [str(d) for d in range(1, 32)], head[4:35]
assert head[35:] == ["出勤天数", "总工时", "加班次数", "加班小时", "假日加班天数", "假日加班小时", "假日班后加班次数"], head[35:]
body = rows[1:]
assert len(body) == int(sys.argv[3]), len(body)
assert all(r[3] == "'" + sys.argv[2] for r in body), "the month is not kept as text"
assert any(r[0] == '王"小,二' for r in body), "the name with a quote and a comma was not kept whole"
assert all(set(r[4:35]) <= {"√", "X", ""} for r in body)
print("symbols csv: %d rows" % len(body))
PY
sheet 822 159 "$persons" "MT_Month = '$ym' AND MT_Day1 NOT IN ('√', 'X') AND MT_WorkHour IS NOT NULL"  # tile 4 "出勤工时"
shot report_walk_hours
sheet 989 159 "$persons" "MT_Month = '$ym' AND (MT_IOTime1_1 LIKE '%~%' OR MT_IOTime1_1 = '')"     # tile 5 "出勤时间"
[ "$(mt "MT_IOTime1_1 LIKE '__:__:__~__:__:__'")" -gt 0 ] || fail "the times sheet holds no sign-in and sign-out"
shot report_walk_times
depts=$(sql "SELECT COUNT(DISTINCT DWR_Name) FROM FC_DepartmentWorkRecord WHERE DWR_Time >= ${month_start//-/}")
sheet 655 301 "$depts" "MT_PerNum IS NOT NULL AND MT_PerName IS NULL"                           # tile 9 "出勤月报"
click "$main" 474 161; pause 1     # "全选"
wait_for '[ "$(mt "MT_Check <> 0")" = "$depts" ]' 100 || fail "select-all marked $(mt "MT_Check <> 0") department rows"
shot report_walk_monthly
export_to monthly
sql "SELECT DWR_Name, SUM(DWR_PerNum1) FROM FC_DepartmentWorkRecord WHERE DWR_Time >= ${month_start//-/} GROUP BY DWR_Name" >"$work/totals.txt"
python3 - "$csv" "$ym" "$work/totals.txt" <<'PY' || fail "the exported monthly report is wrong"
import csv, io, sys
raw = open(sys.argv[1], "rb").read()
rows = list(csv.reader(io.StringIO(raw[3:].decode("utf-8-sig"), newline="")))
assert rows[0] == ["楼栋单元", "月份"] + [str(d) for d in range(1, 32)] + ["出勤总人数"], rows[0]
want = dict(line.split("|") for line in open(sys.argv[3], encoding="utf-8").read().split())
got = {r[0]: r for r in rows[1:]}
assert set(got) == set(want), (set(got), set(want))
for name, r in got.items():
    assert r[1] == "'" + sys.argv[2], r[1]
    assert r[-1] == want[name], (name, r[-1], want[name])
    assert sum(int(c) for c in r[2:33] if c) == int(want[name]), name
print("monthly csv: %d departments" % len(got))
PY
stop_program
echo "screenshots: $shots/report_walk_{detail,daily,symbols,hours,times,monthly}.png"
echo "1 passed, 0 failed"
