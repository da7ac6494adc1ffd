#!/usr/bin/env bash
# The real Vardeliq from a copy of the program folder as the build lays it
# out, under a private X server, driven by mouse and keyboard: passes of
# this month fed by attendance_replay at an entrance and an exit terminal,
# then 门禁管理, its group 记录统计 and 查询 over the month; the chart must
# show bars in the entry and exit colours. Done in Simplified Chinese and in
# English; the screenshots go to SHOT_DIR.
# Usage: statistics_walk_test.sh PROGRAM_DIR SHOT_DIR
set -euo pipefail
program=$1
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../app/tests/xwalk.sh"
xwalk_start
mkdir -p "$shots" "$folder/iniconfig" "$folder/Data"
data=$folder/Data/DravikData.db

fail() {
  [ -n "$main" ] && shot "$shots/statistics_walk_failure.png" 2>/dev/null || true
  report "$1"
  exit 1
}
# How many pixels of the main window have the colour "r,g,b".
count_colour() {
  import -window root -crop "1280x800+$main_x+$main_y" -depth 8 txt:- 2>/dev/null | grep -c "($1)" || true
}

# ---- data: two terminals (entrance, exit), a person, passes this month ----
"$folder/attendance_replay" --init "$data"
sqlite3 "$data" <<'SQL'
INSERT INTO FC_DevArea (DA_AreaLev, DA_AreaName, DA_AreaID) VALUES (1, '一号楼', 0);
INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_InOut, Dev_IsCW, Dev_State) VALUES ('127.0.0.9', '东门', '一号楼', '入口', 0, '离线');
INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_InOut, Dev_IsCW, Dev_State) VALUES ('127.0.0.10', '西门', '一号楼', '出口', 0, '离线');
INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1) VALUES ('p1', 'C001', '张三', '研发部');
SQL
# Each day of the month up to today: k entries and one exit, k = day % 3 + 1.
: >"$work/passes.csv"
d=$(date +%Y-%m-01) today=$(date +%Y-%m-%d)
passes=0
while [[ "$d" < "$today" || "$d" == "$today" ]]; do
  n=$((10#$(date -d "$d" +%d) % 3 + 1))
  for k in $(seq 1 "$n"); do echo "p1,127.0.0.9,$d 0$k:10:00" >>"$work/passes.csv"; passes=$((passes + 1)); done
  echo "p1,127.0.0.10,$d 00:05:00" >>"$work/passes.csv"
  passes=$((passes + 1))
  d=$(date -d "$d + 1 day" +%Y-%m-%d)
done
"$folder/attendance_replay" "$data" "$work/passes.csv" --scene 0
stored=$(sqlite3 "$data" "SELECT COUNT(*) FROM FC_InOut")
[ "$stored" = "$passes" ] || fail "replay stored $stored of $passes passes"
port=$(held_port)

walk() {  # language tag
  local language=$1 tag=$2
  printf '[Basic]\r\nScene=0\r\nLanguage=%s\r\n[Con]\r\nServerPort=%s\r\n' "$language" "$port" >"$ini"
  rm -rf "$folder/LOG"
  open_main_window "$tag"
  if [ "$tag" = zh ]; then
    # The release notes show once; their button marks them read.
    read_release_notes || fail "the release notes stayed"
  fi
  at 740 180; sleep 2  # tile "门禁管理"
  at 45 131; sleep 2   # group "记录统计": the month of today
  at "$3" 92; sleep 2  # "查询"
  shot "$shots/statistics_walk_$tag.png"
  # Bars in the entry colour ($FFA13A) and the exit colour ($73CB4E).
  local entries exits
  entries=$(count_colour "58,161,255") exits=$(count_colour "78,203,115")
  [ "$entries" -gt 300 ] && [ "$exits" -gt 300 ] ||
    fail "no bars in the chart ($tag): $entries entry and $exits exit pixels"
  stop_program
}

walk 0 zh 1070
walk 2 en 1137
echo "1 passed, 0 failed"
