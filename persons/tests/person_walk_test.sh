#!/usr/bin/env bash
# The real Vardeliq from a copy of the program folder as the build lays it
# out, under a private X server, driven by mouse and keyboard, in the three
# languages: on the person page a person of 研发部 is marked, a person is
# added to 财务部 and the one row then shown is marked and deleted: only the
# new person goes, the earlier mark was cleared with the list. On the pass
# records a stranger's row is clicked, the arrow keys move to a visitor's
# row (preview and button follow) and back, and the stranger is registered:
# only the stranger's row is rewritten. Rows are checked in the data file;
# screenshots go to SHOT_DIR.
# Usage: person_walk_test.sh PROGRAM_DIR SHOT_DIR
set -euo pipefail
program=$1
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../app/tests/xwalk.sh"
xwalk_start
# One client stays connected, so the X server does not reset between runs.
xdotool search --sync --name '^person walk keeps the display$' >/dev/null 2>&1 &
mkdir -p "$shots" "$folder/iniconfig"
db=$folder/Data/DravikData.db
sql() { sqlite3 -cmd ".timeout 5000" "$db" "$1"; }
fail() {
  [ -n "$main" ] && shot "$shots/person_walk_failure.png" 2>/dev/null || true
  report "$1"
  exit 1
}
box=115,195,220  # a message box's title bar
# The message box's default button pressed; false when none came. (A box
# may follow at once in the same place: the next call waits for that one.)
answer_box() {
  wait_pixel 450 360 "$box" "${1:-50}" || return 1
  xdotool key Return
  sleep 0.7
}
port=$(held_port)

# Departments 研发部 and 财务部, a position, a terminal, 研发甲 with a row
# sent to it; a stranger's pass at 10:00 and a visitor's at 09:00 today.
seed() {
  local t1 t2 d
  d=$(date +%Y-%m-%d)
  t1=$(($(date -u -d "$d 10:00:00" +%s) - 28800))   # stored seconds: local time less 8 hours
  t2=$((t1 - 3600))
  mkdir -p "$folder/SaveFacePic/walk"
  convert -size 60x80 xc:'#30A050' "$folder/SaveFacePic/walk/s.jpg"
  convert -size 60x80 xc:'#A03050' "$folder/SaveFacePic/walk/v.jpg"
  sql "DELETE FROM FC_person; DELETE FROM FC_Power; DELETE FROM FC_InOut; DELETE FROM FC_device;
       DELETE FROM FC_OrganizationalStructure WHERE OS_Address1 IN ('研发部', '财务部') OR OS_Address2 = '工程师';
       INSERT INTO FC_OrganizationalStructure (OS_AreaType, OS_Address1, OS_Lev, OS_UpperID, OS_Mark) VALUES ('0', '研发部', 1, -1, 1);
       INSERT INTO FC_OrganizationalStructure (OS_AreaType, OS_Address1, OS_Lev, OS_UpperID, OS_Mark) VALUES ('0', '财务部', 1, -1, 1);
       INSERT INTO FC_OrganizationalStructure (OS_AreaType, OS_Address2, OS_Lev, OS_UpperID, OS_Mark) VALUES ('0', '工程师', 1000, 0, 2);
       INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_State) VALUES ('127.0.0.9', '东门', '离线');
       INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1, Per_Address2, Per_Check)
         VALUES ('100000', '100000', '研发甲', '研发部', '工程师', 0);
       INSERT INTO FC_Power (Dev_AutoId, Per_AutoId, Pow_PersonID, Pow_PowerMode, Pow_Opper, Pow_per_IsOK, Pow_pic_IsOK, Pow_Check)
         SELECT Dev_AutoId, (SELECT Per_AutoId FROM FC_person), '100000', '全天候通行', 1, 1, 1, 0 FROM FC_device;
       INSERT INTO FC_InOut (IO_PersonId, IO_PersonCode, IO_Name, IO_type, IO_Direction, IO_DevName, IO_DevIP,
         IO_snapPicPath, IO_facePath, IO_snaptime, IO_InOutTime)
         VALUES ('', '', '', '陌生人', '入口', '东门', '127.0.0.9', 'SaveFacePic/walk/s.jpg', '', '$d 10:00:00', $t1);
       INSERT INTO FC_InOut (IO_PersonId, IO_PersonCode, IO_Name, IO_type, IO_Direction, IO_DevName, IO_DevIP,
         IO_snapPicPath, IO_facePath, IO_snaptime, IO_InOutTime)
         VALUES ('V1', 'V1', 'Visitor', '访客', '入口', '东门', '127.0.0.9', 'SaveFacePic/walk/v.jpg', '', '$d 09:00:00', $t2);"
}
marked() { sql "SELECT COUNT(*) FROM FC_person WHERE Per_Check <> 0"; }
# Colour of the snapshot preview at the right of the pass records.
preview() { pixel 1075 300; }

walk() {  # language tag x-of-删除 x-of-陌生人注册 (the button rows follow their texts' widths)
  local language=$1 tag=$2 delete_x=$3 register_x=$4
  printf '[Basic]\r\nScene=0\r\nLanguage=%s\r\n[Con]\r\nServerPort=%s\r\n' "$language" "$port" >"$ini"
  rm -rf "$folder/LOG"
  open_main_window "$tag"
  if ! grep -q "visionmark=1" "$folder/iniconfig/VisionConfig.ini" 2>/dev/null; then
    read_release_notes || fail "the release notes stayed"
  fi
  seed

  # ---- the person page: a mark in 研发部, an add to 财务部, a delete ----
  at 455 365; sleep 2  # tile "人员管理"
  at 60 164; sleep 1   # tree node 研发部
  at 256 200           # 研发甲's mark
  wait_for '[ "$(marked)" = 1 ]' 50 || fail "研发甲 not marked ($tag)"
  at 359 117; sleep 1  # 新增
  at 780 184           # name
  xdotool type --delay 30 "CaiYi"
  at 780 296; sleep 0.5  # department: one down from 研发部
  xdotool key Down Return
  sleep 0.5
  shot "$shots/person_walk_add_$tag.png"
  at 877 776           # 保存
  answer_box || fail "no question about the photo ($tag)"
  answer_box || fail "no message after the save ($tag)"
  [ "$(sql "SELECT Per_Address1 FROM FC_person WHERE Per_Name = 'CaiYi'")" = 财务部 ] || fail "CaiYi not stored in 财务部 ($tag)"
  wait_for '[ "$(marked)" = 0 ]' 50 || fail "the mark of the list before stayed ($tag)"
  at 256 200           # the one row shown: CaiYi
  wait_for '[ "$(marked)" = 1 ]' 50 || fail "CaiYi not marked ($tag)"
  at "$delete_x" 117   # 删除
  answer_box || fail "no question before the delete ($tag)"
  sleep 1
  shot "$shots/person_walk_deleted_$tag.png"
  [ "$(sql "SELECT COUNT(*) FROM FC_person WHERE Per_Name = 'CaiYi'")" = 0 ] || fail "CaiYi not deleted ($tag)"
  [ "$(sql "SELECT COUNT(*) FROM FC_person WHERE Per_Name = '研发甲'")" = 1 ] || fail "研发甲 was deleted too ($tag)"
  [ "$(sql "SELECT Pow_Opper FROM FC_Power WHERE Pow_PersonID = '100000'")" = 1 ] || fail "研发甲's row became a cancel ($tag)"

  # ---- the pass records: click the stranger, ↓ to the visitor, ↑, register ----
  at 24 56; sleep 1     # 首页
  at 740 180; sleep 2   # tile "门禁管理": the pass records
  at 980 101; sleep 1   # 查询
  at 300 171; sleep 0.5 # the stranger's row
  local stranger_colour
  stranger_colour=$(preview)
  shot "$shots/person_walk_stranger_$tag.png"  # both picture panels inside the window
  xdotool key Down; sleep 0.5
  shot "$shots/person_walk_visitor_$tag.png"
  [ "$(preview)" != "$stranger_colour" ] || fail "the preview stayed on the stranger after the arrow key ($tag)"
  xdotool key Up; sleep 0.5
  [ "$(preview)" = "$stranger_colour" ] || fail "the preview did not come back to the stranger ($tag)"
  at "$register_x" 786; sleep 1   # 陌生人注册
  at 1047 153           # name
  xdotool type --delay 30 "Newcomer"
  at 1047 188; sleep 0.5  # department
  xdotool key Down Return
  at 1047 223; sleep 0.5  # position: 工程师, the item above 无
  xdotool key Up Return
  sleep 0.5
  shot "$shots/person_walk_register_$tag.png"
  at 909 749            # 保存
  answer_box 100 || fail "no message after the registration ($tag)"
  local s v
  s=$(sql "SELECT IO_Name || ';' || (IO_type <> '陌生人') FROM FC_InOut WHERE IO_snapPicPath LIKE '%/s.jpg'")
  v=$(sql "SELECT IO_Name || ';' || IO_type FROM FC_InOut WHERE IO_snapPicPath LIKE '%/v.jpg'")
  [ "$s" = "Newcomer;1" ] || fail "the stranger's row: $s ($tag)"
  [ "$v" = "Visitor;访客" ] || fail "the visitor's row was rewritten: $v ($tag)"
  [ "$(sql "SELECT COUNT(*) FROM FC_person WHERE Per_Name = 'Newcomer' AND Per_PathPic1 <> ''")" = 1 ] ||
    fail "the stranger is not a person with a photo ($tag)"
  stop_program
}

walk 0 zh 776 704
walk 1 tw 776 704
walk 2 en 700 740
echo "screenshots: $shots/person_walk_*.png"
echo "1 passed, 0 failed"
