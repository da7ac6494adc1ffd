#!/usr/bin/env bash
# The real Vardeliq from a copy of the program folder as the build lays it
# out, under a private X server, driven by mouse and keyboard: in the
# construction-site scene the administrator opens the project menu, adds a
# participating unit and edits it, adds a team of that unit and edits it;
# in the office-building scene adds a group to the enterprise tree, names
# it and files a new enterprise under it. The rows are checked in the data
# file; the pages are photographed in the three languages.
# Usage: site_walk_test.sh PROGRAM_DIR SCREENSHOT_DIR
set -euo pipefail
program=$1
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../app/tests/xwalk.sh"
xwalk_start
# One client stays connected (it waits for a window that never comes), so
# the X server does not reset between two runs of the program; it ends with
# the server.
xdotool search --sync --name '^site walk keeps the display$' >/dev/null 2>&1 &
mkdir -p "$shots"
db=$folder/Data/DravikData.db
sql() { sqlite3 -cmd ".timeout 5000" "$db" "$1"; }
fail() {
  [ -n "${main:-}" ] && shot "$shots/site_walk_failure.png" 2>/dev/null || true
  report "$1"
  exit 1
}

mkdir -p "$folder/iniconfig"
port=$(held_port)
printf '[Basic]\nScene=1\nLanguage=0\n[Con]\nServerPort=%s\n' "$port" >"$ini"
set_key() {  # key value
  sed -i "s/^$1=.*/$1=$2/" "$ini"
  grep -q "^$1=$2" "$ini" || fail "$1 could not be set"
}

box=115,195,220
# A message box: its title bar up, then the button pressed.
answer_box() {
  wait_pixel 450 360 "$box" 50 || fail "no message box ($3)"
  at "$1" "$2"
  wait_for "[ \"\$(pixel 450 360)\" != $box ]" 50 || fail "the message box stayed ($3)"
}

# ---- scene 1: the project menu, a unit and a team --------------------------
open_main_window zh
# The release notes show once; their button marks them read.
read_release_notes || fail "the release notes did not close"
# The project tile; the menu opens on its first tile.
at 740 550
sleep 1.5
# 参建单位: 添加, the name, 保存.
at 100 131
sleep 1.5
at 1143 92
sleep 1
type_into 1112 124 "ZJ3"
at 1067 766
answer_box 649 510 unit-saved
[ "$(sql "SELECT PU_Name || ':' || PU_ParticipationType || ':' || PU_Regio FROM FC_ParticipatingUnits")" = "ZJ3:无:北京市|东城区" ] ||
  fail "the unit was not saved: $(sql 'SELECT * FROM FC_ParticipatingUnits')"
# Its mark, 编辑, a new name, 保存.
sleep 0.5
at 227 176
sleep 0.5
at 1195 92
sleep 1
type_into 1112 124 "ZJ3-2"
at 970 766
answer_box 649 510 unit-edited
[ "$(sql "SELECT PU_Name FROM FC_ParticipatingUnits")" = "ZJ3-2" ] || fail "unit not renamed"
shot "$shots/site_walk_units_zh.png"
# 班组管理: 添加, the name, the unit, the leader, 保存; then an edit.
at 100 171
sleep 1.5
at 1143 92
sleep 1
type_into 1115 124 "Rebar1"
at 1115 152
sleep 0.5
xdotool key Down Return
sleep 0.3
type_into 1115 180 "Wang"
at 1067 766
answer_box 649 510 team-saved
[ "$(sql "SELECT TI_Name || ':' || PU_AutoId FROM FC_TeamInfo")" = "Rebar1:1" ] || fail "team not saved: [$(sql "SELECT TI_Name || ':' || PU_AutoId FROM FC_TeamInfo")]"
at 227 176
sleep 0.5
at 1195 92
sleep 1
type_into 1115 124 "Rebar2"
at 970 766
answer_box 649 510 team-edited
[ "$(sql "SELECT TI_Name FROM FC_TeamInfo")" = "Rebar2" ] || fail "team not renamed"
shot "$shots/site_walk_teams_zh.png"
stop_program

# ---- scene 2: a group and an enterprise under it ----------------------------
set_key Scene 2
open_main_window scene2
sleep 1
at 740 550
sleep 1.5
# 所有企业, the tree's 新增: the new group's label editor is open.
at 33 145
at 44 88
sleep 1
xdotool key ctrl+a
xdotool type --delay 30 "GroupA"
xdotool key Return
sleep 1
wait_for '[ "$(sql "SELECT COUNT(*) FROM FC_OrganizationalStructure WHERE OS_Address1 = '"'GroupA'"' AND OS_Mark = 1")" = 1 ]' 50 ||
  fail "the group was not named: $(sql 'SELECT OS_Address1 FROM FC_OrganizationalStructure')"
# The group, the list's 新增, the name, 保 存 (the group is chosen already).
at 60 160
sleep 1
at 273 88
sleep 1
type_into 1105 118 "EntA"
at 992 771
wait_for '[ "$(sql "SELECT ET_Name || '"':'"' || ET_Address FROM FC_Enterprise")" = "EntA:GroupA" ]' 50 ||
  fail "the enterprise was not saved: $(sql 'SELECT ET_Name, ET_Address FROM FC_Enterprise')"
[ "$(sql "SELECT OS_Lev || ':' || OS_UpperID FROM FC_OrganizationalStructure WHERE OS_Mark = 3 AND OS_Address1 = 'EntA'")" = "1:-2" ] ||
  fail "no mirror row: $(sql 'SELECT * FROM FC_OrganizationalStructure')"
sleep 1
shot "$shots/site_walk_enterprise_zh.png"
stop_program

# ---- the pages in Traditional Chinese and English ---------------------------
for lang in 1 2; do
  tag=$([ "$lang" = 1 ] && echo tw || echo en)
  set_key Language "$lang"
  set_key Scene 1
  open_main_window "scene1-$tag"
  at 740 550
  sleep 1.5
  at 100 131
  sleep 1.5
  shot "$shots/site_walk_units_$tag.png"
  at 100 171
  sleep 1.5
  at 1143 92
  sleep 1
  shot "$shots/site_walk_teams_$tag.png"
  stop_program
  set_key Scene 2
  open_main_window "scene2-$tag"
  at 740 550
  sleep 1.5
  at 60 160
  sleep 1
  shot "$shots/site_walk_enterprise_$tag.png"
  stop_program
done
echo "site walk: unit, team, group and enterprise made through the pages"
