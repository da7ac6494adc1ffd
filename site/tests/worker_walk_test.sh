#!/usr/bin/env bash
# The real Vardeliq from a copy of the program folder as the build lays it
# out, under a private X server, driven by mouse and keyboard: in the
# construction-site scene the administrator opens the worker page, adds a
# worker with a photo from a file, imports a worker file with a photo
# folder, lists the workers, marks one and exports it with its photo. The
# rows and files are checked; the page and its editor (the wheel over the
# form, the file dialog, the question for a photo no face model checked and
# the word under it) are photographed in the three languages.
# Usage: worker_walk_test.sh PROGRAM_DIR SCREENSHOT_DIR
set -euo pipefail
program=$1
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../app/tests/xwalk.sh"
xwalk_start
# One client stays connected, so the X server does not reset between runs.
xdotool search --sync --name '^worker walk keeps the display$' >/dev/null 2>&1 &
mkdir -p "$shots"
db=$folder/Data/DravikData.db
sql() { sqlite3 -cmd ".timeout 5000" "$db" "$1"; }
fail() {
  [ -n "${main:-}" ] && shot "$shots/worker_walk_failure.png" 2>/dev/null || true
  report "$1"
  exit 1
}
box=115,195,220
# A message box: its title bar up, then the button pressed (OK 649, yes 708).
answer_box() {
  wait_pixel 450 360 "$box" 100 || fail "no message box ($3)"
  at "$1" "$2"
  wait_for "[ \"\$(pixel 450 360)\" != $box ]" 50 || fail "the message box stayed ($3)"
}
# A file dialog: the path typed into its name field, then Return; with a
# second argument the dialog is photographed into that file first.
in_dialog() {
  sleep 1.5
  [ -z "${2:-}" ] || shot "$2"
  xdotool type --delay 20 "$1"
  xdotool key Return
  sleep 1
}
# The editor's photo from a file: the form rolled down by the wheel (over its
# boxes: the form scrolls, no choice changes), 本地上传, the file; no face
# model is shipped, so the program asks: the question photographed, yes, and
# the editor with "照片未经人脸检测" under the photo.
photo_from_file() {  # file language-tag
  xdotool mousemove --window "$main" 1080 370
  for _ in 1 2 3 4 5 6 7 8; do xdotool click 5; done
  sleep 0.5
  at 1050 734  # 本地上传
  in_dialog "$1" "$shots/worker_walk_file_dialog_$2.png"
  wait_pixel 450 360 "$box" 100 || fail "no question for the unchecked photo ($2)"
  shot "$shots/worker_walk_unchecked_question_$2.png"
  answer_box 708 510 "unchecked-photo-$2"
  sleep 0.5
  shot "$shots/worker_walk_unchecked_photo_$2.png"
}

mkdir -p "$folder/iniconfig"
port=$(held_port)
printf '[Basic]\nScene=1\nLanguage=0\n[Con]\nServerPort=%s\n' "$port" >"$ini"
set_key() {  # key value
  sed -i "s/^$1=.*/$1=$2/" "$ini"
  grep -q "^$1=$2" "$ini" || fail "$1 could not be set"
}

# The files of the walk: a face photo, a worker file naming it.
in=$work/in
mkdir -p "$in/Pic"
convert -size 64x48 xc:black -fill white -draw "rectangle 32,0 63,23" "$in/face.jpg"
cp "$in/face.jpg" "$in/Pic/1.jpg"
head='"人员姓名","参建单位","班组名称","班组长(1是/0否)","工人类型(1建筑工人/0管理人员)","工种名称","身份证号","联系电话","IC卡号","入场时间","文化程度","政治面貌","民族","生日","住址","发证机关","证件有效期","紧急联系人","紧急联系电话","人员图片路径"'
li='"Li","ZJ2","Pipe","1","0","焊工","'"'"'110101199001010011","'"'"'13800000000","","2024-01-01","本科","群众","汉","1990-01-01","Road 1, No. 2","PSB","2013.02.17-2033.02.17","Wu","13900000000","Pic\1.jpg"'
wang='"Wang","ZJ2","Pipe","0","1","焊工","'"'"'110101199001010022","","","2024-01-01","本科","群众","汉","1990-01-01","","","","","",""'
printf '\xef\xbb\xbf%s\r\n%s\r\n%s\r\n' "$head" "$li" "$wang" >"$in/workers.csv"

# ---- scene 1: the worker page ------------------------------------------------
open_main_window zh
# The release notes show once; their button marks them read.
read_release_notes || fail "the release notes did not close"
sql "INSERT INTO FC_ParticipatingUnits (PU_Name, PU_ParticipationType) VALUES ('ZJ1', '监理');
     INSERT INTO FC_TeamInfo (TI_Name, PU_AutoId) VALUES ('Rebar', 1);"
at 455 365  # the worker tile
sleep 2
shot "$shots/worker_walk_page_zh.png"

# 添加: name, unit, team, work type (each list one step down), the photo file, 保 存.
at 33 123
sleep 1
at 1083 132
xdotool type --delay 30 "Zhang"
xdotool key Tab Down
sleep 0.3
xdotool key Tab Down
sleep 0.3
xdotool key Tab Tab Down
sleep 0.3
shot "$shots/worker_walk_editor_zh.png"
photo_from_file "$in/face.jpg" zh
at 1174 775  # 保 存
answer_box 649 510 worker-saved
# The wheel went over 文化程度 and the other boxes: their choices are stored as chosen.
row=$(sql "SELECT WI_Name || ':' || WI_PName || ':' || WI_TName || ':' || WI_Education || ':' || WI_FacePath FROM FC_WorkerInfo")
case "$row" in
  Zhang:ZJ1:Rebar:本科:PerPic/Zhang_*.jpg) ;;
  *) fail "the worker was not saved: [$row]" ;;
esac
[ -s "$folder/${row##*:}" ] || fail "the photo file is missing: ${row##*:}"

# 导入: the file, the photo folder, 导 入, yes; the final message after a second.
at 189 123
sleep 1
at 888 307
in_dialog "$in/workers.csv"
at 888 337
in_dialog "$in/"
# 导 入 again should the click come while the file dialog still closes.
for _ in 1 2 3; do
  at 816 622
  wait_pixel 450 360 "$box" 100 && break
done
answer_box 708 510 import-asked
answer_box 649 510 import-done
[ "$(sql "SELECT COUNT(*) FROM FC_WorkerInfo")" = 3 ] || fail "the import stored $(sql 'SELECT COUNT(*) FROM FC_WorkerInfo') workers"
[ "$(sql "SELECT WI_IsTeam || ':' || WI_Type || ':' || WI_IDNum || ':' || WI_Address FROM FC_WorkerInfo WHERE WI_Name = 'Li'")" = \
  "是:管理人员:110101199001010011:Road 1, No. 2" ] || fail "the imported row: $(sql "SELECT * FROM FC_WorkerInfo WHERE WI_Name = 'Li'")"
li_photo=$(sql "SELECT WI_FacePath FROM FC_WorkerInfo WHERE WI_Name = 'Li'")
[ -s "$folder/$li_photo" ] || fail "the imported photo is missing: [$li_photo]"
[ "$(sql "SELECT COUNT(*) FROM FC_TeamInfo t JOIN FC_ParticipatingUnits u ON u.PU_AutoId = t.PU_AutoId WHERE t.TI_Name = 'Pipe' AND u.PU_Name = 'ZJ2'")" = 1 ] ||
  fail "the unit and team of the file were not made"
at 880 622  # 取 消
sleep 0.5

# 查 询, the first row marked, 导出 with the photos into a folder.
at 919 92
sleep 1
at 208 206
sleep 0.5
first=$(sql "SELECT WI_Name FROM FC_WorkerInfo WHERE WI_Select <> 0")
[ -n "$first" ] || fail "no row was marked"
at 119 781
sleep 1
at 650 390  # 人员图片
at 706 419  # 确 定
mkdir -p "$work/out"
in_dialog "$work/out"
answer_box 649 510 export-done
out=$(ls -d "$work"/out/人员资料* 2>/dev/null | head -1)
[ -n "$out" ] || fail "no export folder: $(ls "$work/out" 2>&1)"
csv=$out/$(date +%Y%m%d).csv
[ -f "$csv" ] || fail "no CSV in $out"
[ "$(wc -l <"$csv")" = 2 ] || fail "the export holds $(wc -l <"$csv") lines"
grep -q "\"$first\"" "$csv" || fail "the export does not name $first"
shot "$shots/worker_walk_list_zh.png"
stop_program

# ---- the page and its editor in the other languages ---------------------------
for lang in 1 2; do
  set_key Language "$lang"
  open_main_window "lang$lang"
  at 455 365
  sleep 2
  at 100 91  # the search box; Return queries
  xdotool key Return
  sleep 1
  shot "$shots/worker_walk_page_$lang.png"
  at 33 123
  sleep 1
  shot "$shots/worker_walk_editor_$lang.png"
  photo_from_file "$in/face.jpg" "$lang"
  stop_program
done
echo "worker walk passed"
