#!/usr/bin/env bash
# The real Vardeliq in the construction-site scene, from a copy of the
# program folder as the build lays it out, under a private X server, with a
# fixture board on a loopback address: the board answers the start's sweep
# and connects; the operator opens the board page (the project menu's
# "电视看板" tile), sweeps
# again from the page, sees the board on line, gives it a template, a text
# notice and a linked terminal and saves; the board receives the notice.
# Usage: board_walk_test.sh PROGRAM_DIR SCREENSHOT_DIR
set -euo pipefail
program=$1
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../app/tests/xwalk.sh"
xwalk_start
mkdir -p "$shots"
db=$folder/Data/DravikData.db
log=$folder/LOG/$day/TvDevlog.txt
sql() { sqlite3 -cmd ".timeout 5000" "$db" "$1"; }
board=""
fail() {
  [ -n "$main" ] && shot "$shots/board_walk_failure.png" 2>/dev/null || true
  report "$1"
  echo "board:"; echo counts >&7 2>/dev/null; sleep 0.5; cat "$work/board.out" 2>/dev/null
  exit 1
}
cleanup_board() { [ -n "$board" ] && kill "$board" 2>/dev/null || true; }
trap 'cleanup_board; xwalk_cleanup' EXIT

# Scene 1 (construction site); the service and the board on ports of their own.
board_port=$(held_port)
mkdir -p "$folder/iniconfig"
printf '[Basic]\nScene=1\nLanguage=0\n[Con]\nServerPort=%s\n[TvBoard]\nLocalIp=127.0.0.1\nBoardPort=%s\nUdpPort=%s\nTcpPort=%s\n' \
  "$(held_port)" "$board_port" "$(held_port)" "$(held_port)" >"$ini"

# The board: commands through a pipe, its report in board.out.
mkfifo "$work/board.in"
exec 7<>"$work/board.in"
"$folder/boardfixture" --address 127.0.0.77 --port "$board_port" --mac A1:B2:C3:D4:E5:F6 --heartbeat 2000 \
  <&7 >"$work/board.out" 2>&1 &
board=$!
wait_for 'grep -q listening "$work/board.out"' 50 || fail "the fixture board did not start"
board_report() { : >"$work/board.out"; echo counts >&7; sleep 0.5; cat "$work/board.out"; }

open_main_window walk
# The release notes (white text over the grey tiles), then their button.
wait_pixel 640 400 255,255,255 300 || fail "the release notes did not show"
read_release_notes || fail "the release notes did not close"
# A terminal to link, before the page is opened.
sql "INSERT INTO FC_DevArea (DA_AreaName, DA_AreaLev, DA_AreaID) VALUES ('一号区', '1', '-1');
     INSERT INTO FC_device (Dev_IP, Dev_Name, Dev_Area, Dev_State) VALUES ('192.168.1.20', '东门闸机', '一号区', '离线');"

# The start's sweep finds the board, which connects and is on line.
wait_for '[ "$(sql "SELECT TV_State FROM FC_TvBulletinBoardModelInfo WHERE TV_DeviceID = '"'A1B2C3D4E5F6'"'")" = 1 ]' 400 ||
  fail "the board was not registered"
wait_for 'board_report | grep -q "connected 1"' 100 || fail "the board did not connect"

# The project tile opens the project menu; its "电视看板" tile (the fourth)
# hosts the board page right of the menu's bar.
# A click the loaded program has not taken yet is lost: each press is
# repeated until its result shows (the chosen tile turns grey, the sweep logs
# its first host).
lit=229,228,227
for _ in $(seq 10); do
  at 740 549
  wait_pixel 20 91 "$lit" 30 && break
done
[ "$(pixel 20 91)" = "$lit" ] || fail "the project menu did not open"
for _ in $(seq 10); do
  at 100 211
  wait_pixel 20 211 "$lit" 30 && break
done
[ "$(pixel 20 211)" = "$lit" ] || fail "the board page did not open"
# A sweep from the page: the button counts the hosts and comes back.
hosts=$(grep -c "udp 搜索IP" "$log")
for _ in $(seq 10); do
  at 279 130
  wait_for '[ "$(grep -c "udp 搜索IP" "$log")" -gt "$hosts" ]' 30 && break
done
wait_for '[ "$(grep -c "udp 搜索完成" "$log")" -ge 2 ]' 300 || fail "the page's sweep did not end"
wait_for '[ "$(sql "SELECT TV_State FROM FC_TvBulletinBoardModelInfo")" = 1 ]' 100 || fail "the board is not on line after the sweep"
shot "$shots/board_walk_list.png"

# The board: 修改, 出勤模板, a text notice, the terminal, 保存.
at 345 178
at 391 130
at 955 156
xdotool key Down Return
sleep 0.3
at 955 297
xdotool type --delay 30 "Power cut at 14:00"
at 704 421
shot "$shots/board_walk_edit.png"
at 1124 759
wait_for '[ "$(sql "SELECT TV_ModelSelect || '"'|'"' || TV_LinkedDev || '"'|'"' || TV_NoticeFlag || '"'|'"' || TV_Notice FROM FC_TvBulletinBoardModelInfo")" = "1|,192.168.1.20|2|Power cut at 14:00" ]' 50 ||
  fail "the board was not saved: $(sql 'SELECT * FROM FC_TvBulletinBoardModelInfo')"
wait_for 'board_report | grep -q "push_tvboard_notice [0-9]* Power cut at 14:00"' 50 || fail "the board did not receive the notice"
board_report | grep -q "heartbeatreplies [1-9]" || fail "no heartbeat was answered"
sleep 1
shot "$shots/board_walk_saved.png"
stop_program
echo "1 passed, 0 failed"
