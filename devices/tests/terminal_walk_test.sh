#!/usr/bin/env bash
# The real Vardeliq from a copy of the program folder as the build lays it
# out, under a private X server, with a fixture terminal (devfixture) on a
# loopback address: the administrator registers the terminal on the device
# page; the terminal answers heartbeats and pushes nothing while six minutes
# of heartbeat ticks pass (the tick shortened to 200 ms by [Device]
# HeartbeatMs) and stays on line; 200 persons granted to it arrive on it
# with no button pressed; then it pushes 100 passes with snapshots, which
# reach FC_InOut once each with their pictures, are acknowledged, and show
# on the device-state page.
# Usage: terminal_walk_test.sh PROGRAM_DIR SCREENSHOT_DIR
set -euo pipefail
program=$1
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../app/tests/xwalk.sh"
xwalk_start
fixture=""
# The terminal goes with the walk (its input closed first, so that nothing
# waits for it).
trap 'exec 7>&- 2>/dev/null || true; [ -n "$fixture" ] && kill "$fixture" 2>/dev/null; xwalk_cleanup' EXIT
mkdir -p "$shots"
db=$folder/Data/DravikData.db
sql() { sqlite3 -cmd ".timeout 5000" "$db" "$1"; }
fail() {
  [ -n "$main" ] && shot "$shots/terminal_walk_failure.png" 2>/dev/null || true
  report "$1"
  echo "terminal:"; cat "$work/fixture.log" 2>/dev/null || true
  exit 1
}

# The terminal: control, picture and FTP ports of its own on 127.0.0.61; it
# keeps what it pushed until acknowledged. Commands go through a FIFO.
ip=127.0.0.61
ctl=$(held_port) pic=$(held_port) ftp=$(held_port)
held_picture_ports  # the program's picture ports
mkfifo "$work/fixture.in"
"$folder/devfixture" --address "$ip" --port "$ctl" --pic-port "$pic" --ftp-port "$ftp" --keep-unacked \
  <"$work/fixture.in" >"$work/fixture.log" 2>&1 &
fixture=$!
exec 7>"$work/fixture.in"
terminal() { echo "$1" >&7; sleep 0.3; }
wait_for 'grep -q "devfixture listening" "$work/fixture.log"' 50 || fail "the terminal did not start"
# The count the terminal printed last for a command ("persons" gives "persons N").
answer() { terminal "$1"; grep "^$2 " "$work/fixture.log" | tail -1; }

# Office-building scene, Simplified Chinese, the terminal's control port, the
# heartbeat tick at 200 ms; the watchdog probe on a free port.
mkdir -p "$folder/iniconfig"
printf '[Basic]\nScene=2\nLanguage=0\n[Con]\nServerPort=%s\n[Device]\nCtrlPort=%s\nHeartbeatMs=200\n' \
  "$(held_port)" "$ctl" >"$ini"

open_main_window walk
# The release notes show once (their text is white over the grey tiles);
# their button marks them read.
wait_pixel 640 400 255,255,255 300 || fail "the release notes did not show"
read_release_notes || fail "the release notes did not close"

# ---- the device page: an area, then the terminal --------------------------
# Waits on what the window shows, not on fixed pauses: a loaded machine
# (walks side by side) draws late. The device page's tree is white where the
# home page's tiles are grey; the add dialog's IP box is white over the grey
# of the empty grid.
at 170 350  # 设备管理
wait_pixel 100 600 255,255,255 300 || fail "the device page did not open"
sleep 1
at 51 92    # + under the root: 新建区域1, opened for renaming
wait_for '[ "$(sql "SELECT COUNT(*) FROM FC_DevArea")" = 1 ]' 100 || fail "no area was made"
sleep 0.5
xdotool key Return
sleep 0.5
at 313 121  # 添加 (the actions row under the search row)
wait_pixel 760 337 255,255,255 || fail "the add dialog did not open"
sleep 0.5
at 682 337; xdotool type --delay 20 "$ip"
at 682 365; xdotool type --delay 20 "东门"
at 682 449; sleep 0.3; xdotool key Down Return; sleep 0.3
at 682 561  # 保 存
wait_for '[ "$(sql "SELECT Dev_State FROM FC_device WHERE Dev_IP = '"'$ip'"'")" = "在线" ]' 100 ||
  fail "the terminal was not registered and connected: $(sql 'SELECT Dev_IP, Dev_State FROM FC_device')"
shot "$shots/terminal_walk_registered.png"

# ---- six minutes of heartbeat ticks: a quiet terminal stays on line --------
links=$(answer counts heartbeats | sed -n 's/.*connections \([0-9]*\).*/\1/p')
sleep 16  # 72 ticks of 200 ms and more (61 silent ticks once marked it off line)
[ "$(sql "SELECT Dev_State FROM FC_device WHERE Dev_IP = '$ip'")" = "在线" ] ||
  fail "the quiet terminal went off line: $(sql "SELECT Dev_State FROM FC_device WHERE Dev_IP = '$ip'")"
! grep -q "设备离线:$ip" "$folder/LOG/$day/DevState.txt" 2>/dev/null || fail "the quiet terminal was marked off line"
[ "$(answer counts heartbeats | sed -n 's/.*connections \([0-9]*\).*/\1/p')" = "$links" ] || fail "the link was made again"

# ---- 200 persons granted to it arrive with no button pressed ---------------
dev=$(sql "SELECT Dev_AutoId FROM FC_device WHERE Dev_IP = '$ip'")
sql "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
     INSERT INTO FC_person (Per_PersonId, Per_PersonCode, Per_Name, Per_Address1, Per_Check)
     SELECT printf('P%04d', i), printf('P%04d', i), '员工' || i, '研发部', 0 FROM n"
sql "INSERT INTO FC_Power (Dev_AutoId, Per_AutoId, Pow_PersonID, Pow_PowerMode, Pow_PassNum, Pow_PassPeriod,
       Pow_PassMonday, Pow_PassTuesday, Pow_PassWednesday, Pow_PassThursday, Pow_PassFriday, Pow_PassSaturday,
       Pow_PassSunday, Pow_Start_time, Pow_Expire_time, Pow_Check, Pow_Opper, Pow_per_IsOK, Pow_Passtime_IsOK,
       Pow_permissions_IsOK, Pow_OpPic, Pow_pic_IsOK, Pow_per_FailNote, Pow_pic_FailNote, Pow_ServerIsOK)
     SELECT $dev, Per_AutoId, Per_PersonId, '全天候通行', '1', '00:00,23:59', 1, 1, 1, 1, 1, 1, 1,
       '2026-01-01 00:00:00', '2030-12-31 23:59:59', 0, 1, 2, 2, 2, 1, 2, '', '', 0 FROM FC_person"
# The sender's timer comes every 30 s.
wait_for '[ "$(answer persons persons)" = "persons 200" ]' 40 ||
  wait_for '[ "$(answer persons persons)" = "persons 200" ]' 300 ||
  fail "the granted persons did not arrive: $(answer persons persons)"
[ "$(sql "SELECT COUNT(*) FROM FC_Power WHERE Pow_per_IsOK = 1")" = 200 ] ||
  fail "the rows do not say sent: $(sql 'SELECT Pow_per_IsOK, COUNT(*) FROM FC_Power GROUP BY 1')"

# ---- 100 passes with snapshots on the device-state page --------------------
at 24 56    # 首页
sleep 0.5
at 170 180  # 实时记录
# Its tab, the third, is the current one (drawn in the title bar's blue).
wait_pixel 230 50 115,195,220 300 || fail "the device-state page did not open"
sleep 1
terminal "push 100 P0001,P0002,P0003,P0004,P0005 snap"
wait_for '[ "$(sql "SELECT COUNT(*) FROM FC_InOut WHERE IO_snapPicPath <> '"''"'")" = 100 ]' 300 ||
  fail "the passes did not reach FC_InOut: $(sql 'SELECT COUNT(*), SUM(IO_snapPicPath <> '"''"') FROM FC_InOut')"
wait_for '[ "$(answer acks acks)" = "acks 100 unacked 0" ]' 100 || fail "not acknowledged: $(answer acks acks)"
[ "$(sql "SELECT COUNT(DISTINCT IO_PersonId || IO_snaptime) FROM FC_InOut")" = 100 ] || fail "a pass stored twice"
[ "$(sql "SELECT COUNT(DISTINCT IO_Name) FROM FC_InOut WHERE IO_Name LIKE '员工%'")" = 5 ] || fail "the persons were not found"
missing=0
while read -r rel; do [ -s "$folder/${rel//\\//}" ] || missing=$((missing + 1)); done < <(sql "SELECT IO_snapPicPath FROM FC_InOut")
[ "$missing" = 0 ] || fail "$missing snapshots are not in the program folder"
# The newest pass's snapshot (a blue picture, #3366CC) shows beside the live list.
blue() { local r g b; IFS=, read -r r g b <<<"$(pixel 1000 460)"; [ "${b:-0}" -gt 170 ] && [ "${r:-255}" -lt 100 ]; }
sleep 1
wait_for blue 50 || fail "the snapshot is not shown: $(pixel 1000 460)"
shot "$shots/terminal_walk_state_page.png"

stop_program
exec 7>&-
wait "$fixture" 2>/dev/null || true
fixture=""
echo "terminal walk passed"
