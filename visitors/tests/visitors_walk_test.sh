#!/usr/bin/env bash
# The real Vardeliq from a copy of the program folder as the build lays it
# out, under a private X server, driven by mouse and keyboard, with a
# devfixture terminal on 127.0.0.2 that is also the visitor terminal (a
# visitorfixture program): the administrator opens the visitor page, adds
# a visitor with a photo file, lists the visitor the terminal sent (not
# reviewed), approves it, waits until the terminal has it, exports the
# marked visitors, and signs the visitor out. The rows, logs and files are
# checked; the page and its editor (the file dialog, the question for a
# photo no face model checked and the word under it) are photographed in the
# three languages.
# Usage: visitors_walk_test.sh PROGRAM_DIR SCREENSHOT_DIR VISITORFIXTURE [STOP_AFTER]
set -euo pipefail
program=$1
shots=$2
visitorfixture=$3
stop_after=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../app/tests/xwalk.sh"
xwalk_start
# One client stays connected, so the X server does not reset between runs.
xdotool search --sync --name '^visitors walk keeps the display$' >/dev/null 2>&1 &
mkdir -p "$shots"
db=$folder/Data/DravikData.db
sql() { sqlite3 -cmd ".timeout 5000" "$db" "$1"; }
terminal_pid=""
fail() {
  [ -n "${main:-}" ] && shot "$shots/visitors_walk_failure.png" 2>/dev/null || true
  report "$1"
  [ -f "$work/terminal.log" ] && { echo "terminal:"; cat "$work/terminal.log"; }
  exit 1
}

mkdir -p "$folder/iniconfig"
port=$(held_port) ctl=$(held_port) pic=$(held_port) visitor_port=$(held_port)
held_picture_ports  # the program's picture ports
printf '[Basic]\nScene=2\nLanguage=0\nVisitorServerPort=%s\n[Con]\nServerPort=%s\n[Device]\nCtrlPort=%s\nRetryPauseMs=300\n' \
  "$visitor_port" "$port" "$ctl" >"$ini"
set_key() {  # key value
  sed -i "s/^$1=.*/$1=$2/" "$ini"
  grep -q "^$1=$2" "$ini" || fail "$1 could not be set"
}
# The terminal on 127.0.0.2, until its standard input closes.
mkfifo "$work/terminal.in"
"$folder/devfixture" --port "$ctl" --pic-port "$pic" --address 127.0.0.2 <"$work/terminal.in" >"$work/terminal.log" 2>&1 &
terminal_pid=$!
exec 7>"$work/terminal.in"
trap 'exec 7>&-; [ -n "$terminal_pid" ] && kill "$terminal_pid" 2>/dev/null; xwalk_cleanup' EXIT

box=115,195,220
# A message box: its title bar up, then the button pressed.
answer_box() {
  wait_pixel 450 360 "$box" 80 || fail "no message box ($3)"
  at "$1" "$2"
  wait_for "[ \"\$(pixel 450 360)\" != $box ]" 50 || fail "the message box stayed ($3)"
}
# No face model is shipped: a chosen photo brings the question; photographed,
# yes, and the editor with "照片未经人脸检测" under the photo.
unchecked_photo() {  # language-tag
  wait_pixel 450 360 "$box" 100 || fail "no question for the unchecked photo ($1)"
  shot "$shots/visitors_walk_unchecked_question_$1.png"
  answer_box 708 510 "unchecked-photo-$1"
  sleep 0.5
  shot "$shots/visitors_walk_unchecked_photo_$1.png"
}
probe() {  # stops the walk here with a picture (while the walk is written)
  if [ "$stop_after" = "$1" ]; then
    shot "$shots/visitors_walk_probe_$1.png"
    echo "stopped after $1"
    exit 0
  fi
}

# ---- first start: the data file, then the terminal and its visitor settings ---
open_main_window first
read_release_notes || fail "the release notes stayed"
probe start
stop_program
sql "INSERT INTO FC_DevArea (DA_AreaName, DA_AreaLev, DA_AreaID) VALUES ('访客区', '1', '-1')"
sql "INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_State, Dev_Port, Dev_IsCW) VALUES ('127.0.0.2', '访客机', '访客区', '离线', $ctl, 0)"
sql "INSERT INTO FC_Visitor_Set (VisS_DevIP, VisS_NeedSetFlag, VisS_SetTime, VisS_DevName, VisS_SetTimeLen, VisS_SetTimeMode) VALUES ('127.0.0.2', 1, '00:00:00,23:59:59', '访客机', '0', '0')"
"$visitorfixture" --photo "$work/face.jpg" || fail "no photo file"

# ---- the visitor page -------------------------------------------------------------
open_main_window visitors
wait_for '[ "$(sql "SELECT Dev_State FROM FC_device WHERE Dev_IP = '"'127.0.0.2'"'")" = 在线 ]' 150 ||
  fail "the terminal did not come on line: $(sql 'SELECT Dev_IP, Dev_State FROM FC_device')"
at 170 550  # the visitor tile
sleep 2
probe page

# 添加: first nothing, then the name, a photo file ("本地上传" opens the file dialog), 保存.
at 33 90
sleep 1
# 保存 without a name or a photo: said, nothing stored.
at 1177 766
answer_box 649 510 no-name
[ "$(sql "SELECT COUNT(*) FROM FC_Visitor")" = 0 ] || fail "a visitor without a name was stored"
type_into 900 172 "WalkAdd"
at 1199 519
sleep 1.5
probe dialog
xdotool type --delay 20 "$work/face.jpg"
xdotool key Return
sleep 1
unchecked_photo zh
probe photo
at 1177 766
answer_box 649 510 visitor-saved
[ "$(sql "SELECT Vis_Name || ':' || Vis_IsPower || ':' || Vis_VerifyState FROM FC_Visitor")" = "WalkAdd:0:未审核" ] ||
  fail "the visitor was not saved: $(sql 'SELECT Vis_Name, Vis_IsPower, Vis_VerifyState FROM FC_Visitor')"
added=$(sql "SELECT Vis_PersonId FROM FC_Visitor WHERE Vis_Name = 'WalkAdd'")
[ -f "$folder/image/${added}snapPic.jpg" ] || fail "no picture of the added visitor"
sleep 0.5
probe added

# The visitor terminal sends a verified visitor; 查询 lists it, not reviewed.
"$visitorfixture" --port "$visitor_port" --source 127.0.0.2 --id WALK0001 --name WalkTerm --stay 4 \
  >"$work/visitor.log" 2>&1 || fail "the visitor terminal got no answer: $(cat "$work/visitor.log")"
grep -q '"opendoor":"1"' "$work/visitor.log" || fail "the door was not opened: $(cat "$work/visitor.log")"
[ "$(sql "SELECT Vis_Name || ':' || Vis_IsPower || ':' || Vis_VerifyState FROM FC_Visitor WHERE Vis_PersonId = 'WALK0001'")" = "WalkTerm:0:未审核" ] ||
  fail "the terminal's visitor was not stored: $(sql 'SELECT Vis_PersonId, Vis_Name, Vis_IsPower FROM FC_Visitor')"
at 1011 119
sleep 1
shot "$shots/visitors_walk_listed_zh.png"
# Its mark, 审核, 通过.
at 20 200
sleep 0.5
at 85 90
sleep 1
probe review
at 1177 766  # 通过
answer_box 649 510 reviewed
# Waiting to be sent (0), or sent already when a cycle came in between (1).
[ "$(sql "SELECT Vis_VerifyState || ':' || (Vis_IsPower IN (0, 1)) FROM FC_Visitor WHERE Vis_PersonId = 'WALK0001'")" = "已通过:1" ] ||
  fail "the review was not stored: $(sql 'SELECT Vis_PersonId, Vis_VerifyState, Vis_IsPower FROM FC_Visitor')"

# The next sending cycle (every 10 s) takes the approved visitor to the
# terminal; the one not reviewed stays here (the terminal requires review).
answers() { grep -c "person $1" "$work/terminal.log" || true; }
has_person() {  # id: the terminal's register holds it (its answer to this question)
  local before
  before=$(answers "$1")
  echo "person $1" >&7
  wait_for "[ \"\$(answers $1)\" -gt $before ]" 50 || fail "the terminal did not answer for $1"
  grep "person $1" "$work/terminal.log" | tail -1 | grep -q "^person $1 "
}
wait_for '[ "$(sql "SELECT Vis_IsPower FROM FC_Visitor WHERE Vis_PersonId = '"'WALK0001'"'")" = 1 ]' 300 ||
  fail "the approved visitor was not sent: $(sql 'SELECT Vis_PersonId, Vis_IsPower FROM FC_Visitor')"
has_person WALK0001 || fail "the terminal does not hold the approved visitor"
has_person "$added" && fail "the terminal holds the visitor not reviewed"
[ "$(sql "SELECT Vis_IsPower FROM FC_Visitor WHERE Vis_PersonId = '$added'")" = 0 ] || fail "the visitor not reviewed changed state"
at 1011 119  # 查询: 成功 in the state column
sleep 1
shot "$shots/visitors_walk_sent_zh.png"
probe sent

# Export: the mark, 导出, 确定 (visitor data only), the file name, two boxes.
at 20 200
sleep 0.5
at 118 781
sleep 1
probe export
at 738 507
sleep 1.5
probe save-dialog
xdotool key ctrl+a
xdotool type --delay 20 "$work/visitors.csv"
xdotool key Return
wait_pixel 450 360 "$box" 80 || fail "no message box (exported)"
at 649 510  # "数据导出成功！", then the folder's box
sleep 1
answer_box 649 510 saved-to
csv=$work/visitors.csv
[ -f "$csv" ] || fail "no export file"
[ "$(head -c 3 "$csv" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "the export file has no BOM"
[ "$(wc -l <"$csv")" = 2 ] || fail "the export holds other than one visitor: $(cat "$csv")"
grep -q "WalkTerm" "$csv" || fail "the marked visitor is not in the export: $(cat "$csv")"
grep -q "WalkAdd" "$csv" && fail "the visitor not marked is in the export"
probe exported

# 签退 with the exported visitor still marked: the question, the progress,
# the end's box; the terminal no longer holds it and the list drops it.
at 241 90
wait_pixel 450 360 "$box" 80 || fail "no sign-out question"
at 708 510  # 是: the question goes, the end's box comes
sleep 1
answer_box 649 510 signed-out
[ "$(sql "SELECT Vis_IsPower || ':' || Vis_Check FROM FC_Visitor WHERE Vis_PersonId = 'WALK0001'")" = 4:0 ] ||
  fail "the visitor was not signed out: $(sql 'SELECT Vis_PersonId, Vis_IsPower, Vis_Check FROM FC_Visitor')"
has_person WALK0001 && fail "the terminal still holds the signed-out visitor"
[ "$(sql "SELECT Log_txt FROM FC_OpLog WHERE Log_Mark = '签退访客'")" = "[127.0.0.2]签退访客[WALK0001,WalkTerm]" ] ||
  fail "the sign-out was not logged: $(sql 'SELECT Log_Mark, Log_txt FROM FC_OpLog')"
grep -q "Person_delete--0 personId=WALK0001" "$folder/LOG/$day/DownVisitorInfo.txt" || fail "the removal is not in the log"
sleep 1
shot "$shots/visitors_walk_signed_out_zh.png"
probe signed-out
stop_program

# ---- the page and its editor in the three languages ---------------------------------
for lang in 0:zh 1:tw 2:en; do
  set_key Language "${lang%%:*}"
  open_main_window "lang-${lang#*:}"
  at 170 550
  sleep 2
  at 1011 119  # the query: the visitor not reviewed stays listed
  sleep 1
  shot "$shots/visitors_walk_page_${lang#*:}.png"
  at 33 90  # the editor
  sleep 1
  shot "$shots/visitors_walk_editor_${lang#*:}.png"
  at 1199 519  # 本地上传
  sleep 1.5
  shot "$shots/visitors_walk_file_dialog_${lang#*:}.png"
  xdotool type --delay 20 "$work/face.jpg"
  xdotool key Return
  sleep 1
  unchecked_photo "${lang#*:}"
  stop_program
done
echo "visitors walk passed"
