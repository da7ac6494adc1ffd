#!/usr/bin/env bash
# The real Vardeliq from a copy of the program folder as the build lays it
# out, under a private X server, at 2 in the morning of its clock (TZ), when
# the nightly purge runs half a minute after the main window:
# - with RecordMonth=24 and PicMonth=24 the purge keeps pass records and
#   pictures of 18 months ago and deletes those of 30 months ago;
# - the settings file, holding a changed administrator password, made root's
#   with mode 0600 and the program started as another user: one message
#   names the file at start; the administrator is refused with its own
#   message (the initial password does not open); an operator of the data
#   file logs in and reaches the main window without a scene panel; the
#   purge deletes nothing and the file keeps its bytes, owner and mode;
# - a data file of some 300 MB reaches the login and the main window; with
#   one page in its middle overwritten the damage is told once the main
#   window is there.
# Usage: settings_walk_test.sh PROGRAM_DIR SCREENSHOT_DIR
set -euo pipefail
program=$1
shots=$2
here=$(cd "$(dirname "$0")" && pwd)

# The program's clock at 02:10 of today (UTC date): the purge hour. POSIX
# zones count west of Greenwich as positive.
now=$(date -u +%s)
shift_min=$((130 - (now % 86400) / 60))
if [ "$shift_min" -ge 0 ]; then sign=-; else sign=+; shift_min=$((-shift_min)); fi
export TZ=$(printf 'VQT%s%02d:%02d' "$sign" $((shift_min / 60)) $((shift_min % 60)))
[ "$(date +%H)" = 02 ] || { echo "the clock could not be set to the purge hour ($TZ: $(date))"; exit 1; }

source "$here/xwalk.sh"
xwalk_start
# One client stays connected so that the X server does not reset between
# two runs of the program; it ends with the server.
xdotool search --sync --name '^settings walk keeps the display$' >/dev/null 2>&1 &
mkdir -p "$shots"
db=$folder/Data/DravikData.db
sql() { sqlite3 -cmd ".timeout 5000" "$db" "$1"; }
fail() {
  import -window root "$shots/settings_walk_failure.png" 2>/dev/null || true
  report "$1"
  exit 1
}

# ---- ports: of the block the walk kit holds for this walk --------------------
watchdog_port=$(held_port) visitor_port=$(held_port)
board_udp=$(held_port) board_tcp=$(held_port) board_port=$(held_port)

# Office-building scene, Simplified Chinese; every listener off its default.
mkdir -p "$folder/iniconfig"
printf '[Basic]\nScene=2\nLanguage=0\nVisitorServerPort=%s\n[Con]\nServerPort=%s\n[TvBoard]\nLocalIp=127.0.0.1\nUdpPort=%s\nTcpPort=%s\nBoardPort=%s\n' \
  "$visitor_port" "$watchdog_port" "$board_udp" "$board_tcp" "$board_port" >"$ini"

# ---- first start: the settings and the data file made ---------------------
open_main_window first
wait_pixel 640 400 255,255,255 300 || fail "the release notes did not show"
read_release_notes || fail "the release notes did not close"
stop_program
[ -s "$db" ] || fail "no data file after the first start"
grep -q '^LoginUser=' "$ini" || fail "the login was not kept in the settings"

# ---- old passes and pictures, kept 24 months -------------------------------
sed -i 's/^\[Basic\]\r\{0,1\}$/&\nRecordMonth=24\nPicMonth=24/' "$ini"
grep -q '^RecordMonth=24' "$ini" && grep -q '^PicMonth=24' "$ini" || fail "the retention could not be set"
this_month=$(date +%Y-%m-15)
m18=$(date -d "$this_month -18 months" +%Y%m) m30=$(date -d "$this_month -30 months" +%Y%m)
stored() {  # yyyymm: 12:00 on the 15th as the program stores it (UTC+8)
  echo $(($(date -u -d "${1:0:4}-${1:4:2}-15 12:00" +%s) - 28800))
}
put_old() {  # age in months, yyyymm: two passes, a picture folder, a visitor picture
  local age=$1 month=$2
  sql "INSERT INTO FC_InOut (IO_PersonId, IO_Name, IO_InOutTime) VALUES
       ('old$age-1', '旧记录$age', $(stored "$month")), ('old$age-2', '旧记录$age', $(stored "$month"))"
  mkdir -p "$folder/SaveFacePic/$month/15"
  convert -size 32x32 xc:gray "$folder/SaveFacePic/$month/15/old$age.jpg"
  mkdir -p "$folder/imageface"
  convert -size 32x32 xc:gray "$folder/imageface/v$age.jpg"
  touch -d "${month:0:4}-${month:4:2}-15 12:00" "$folder/imageface/v$age.jpg"
}
passes() { sql "SELECT COUNT(*) FROM FC_InOut WHERE IO_Name = '旧记录$1'"; }
kept() {  # age: its passes and pictures all there
  [ "$(passes "$1")" = 2 ] && [ -f "$folder/SaveFacePic/$2/15/old$1.jpg" ] && [ -f "$folder/imageface/v$1.jpg" ]
}
gone() {
  [ "$(passes "$1")" = 0 ] && [ ! -e "$folder/SaveFacePic/$2" ] && [ ! -e "$folder/imageface/v$1.jpg" ]
}
put_old 18 "$m18"
put_old 30 "$m30"

# ---- second start: the purge keeps 24 months -------------------------------
open_main_window purge
# The timer of the background work comes 30 s after the main window.
wait_for "gone 30 $m30" 900 || fail "the purge did not delete the passes and pictures of 30 months ago"
stop_program  # waits for the purge to end
kept 18 "$m18" || fail "the purge deleted what 24 months keep: $(passes 18) passes, $(ls -R "$folder/SaveFacePic" "$folder/imageface")"
grep -q "删除图片" "$folder/LOG/$day/DeleteData.txt" || fail "the purge did not log"
echo "24 months kept by the purge"

# ---- the settings file root's, 0600; the program started as another user ---
put_old 30 "$m30"
# A password hash as the program stores it (PBKDF2-SHA256, 100000 rounds).
pw_hash() {
  python3 - "$1" <<'EOF'
import base64, hashlib, os, sys
salt = os.urandom(9)
key = hashlib.pbkdf2_hmac("sha256", sys.argv[1].encode(), salt, 100000, 18)
b64 = lambda b: base64.urlsafe_b64encode(b).decode().rstrip("=")
print("$pb1$" + b64(salt) + "$" + b64(key))
EOF
}
# The site changed the administrator's password; an operator in the data file.
admin_hash=$(pw_hash walk-admin-9)
sed -i "s|^\[Basic\]\r\{0,1\}\$|&\nadmin=$admin_hash|" "$ini"
grep -q '^admin=\$pb1\$' "$ini" || fail "the administrator password could not be set"
sql "INSERT INTO FC_OptorInfo (OP_UserName, OP_PassWord, OP_Power, OP_PowerMode)
     VALUES ('walkop', '$(pw_hash walkop-7)', '', '自定义角色')"
other=65534
chmod 711 "$work"
chown -R "$other:$other" "$folder"
chown root:root "$ini"
chmod 600 "$ini"
settings_before=$(stat -c '%U:%G %a %s' "$ini")
sum_before=$(sha256sum <"$ini")
mkdir -p -m 700 "$work/run-other" "$work/home-other"
chown "$other:$other" "$work/run-other" "$work/home-other"
# A message box of the program (419 x 177): it has no title of its own, so
# it is found by its class.
message_box() { window_of_size 419x177 300 --class; }
message_box_now() { window_of_size 419x177 1 --class >/dev/null; }
run_other() {
  local name=$1
  (cd "$folder" && exec env HOME="$work/home-other" XDG_RUNTIME_DIR="$work/run-other" \
    setpriv --reuid="$other" --regid="$other" --clear-groups ./Vardeliq) >"$work/run-$name.log" 2>&1 &
  vq=$!
}
run_other unreadable
box=$(message_box) || fail "no message at the start as another user"
eval "$(xdotool getwindowgeometry --shell "$box")"
import -window root -crop "419x177+$X+$Y" +repage "$shots/settings_walk_unreadable.png"
[ "$(grep -c "设置文件无法读取:$ini" "$folder/LOG/$day/SoftOperation.txt")" = 1 ] ||
  fail "the start did not log once that the settings cannot be read"
click "$box" 209 158
w=$(login_window) || fail "no login window after the message"
# One message only: none stands over the login window.
! message_box_now || fail "a second message at the start"
# The administrator's password cannot be read: the initial one is refused.
log_in "$w"
box=$(message_box) || fail "the administrator was not refused"
eval "$(xdotool getwindowgeometry --shell "$box")"
import -window root -crop "419x177+$X+$Y" +repage "$shots/settings_walk_admin_refused.png"
click "$box" 209 158
[ "$(starts)" = 2 ] || fail "the administrator reached the main window on the unreadable settings"
# An operator of the data file logs in; no scene panel stands in the way.
click "$w" 240 127  # name
xdotool key ctrl+a
xdotool type --delay 20 "walkop"
click "$w" 240 177  # password
xdotool key ctrl+a
xdotool type --delay 20 "walkop-7"
xdotool key Return
wait_for '[ "$(starts)" = 3 ]' 300 || fail "the operator did not reach the main window"
main=$(window_of_size 1280x800) || fail "no main window for the operator"
where_main
! message_box_now || fail "a message over the operator's main window"
sleep 1
import -window root -crop "1280x800+$main_x+$main_y" +repage "$shots/settings_walk_operator_main.png"
# The purge runs and deletes nothing.
wait_for 'grep -q "设置文件无法读取, 未删除" "$folder/LOG/$day/DeleteData.txt" 2>/dev/null' 900 ||
  fail "the purge did not say that it kept everything"
stop_program
[ "$(stat -c '%U:%G %a %s' "$ini")" = "$settings_before" ] || fail "the settings file changed: $(stat -c '%U:%G %a %s' "$ini")"
[ "$(sha256sum <"$ini")" = "$sum_before" ] || fail "the settings file was rewritten"
kept 18 "$m18" && kept 30 "$m30" || fail "old passes or pictures were deleted"
chown root:root "$ini"
chmod 644 "$ini"
chmod 700 "$work"
sed -i '/^admin=/d' "$ini"  # the initial password opens again
echo "unreadable settings told, nothing changed"

# ---- a data file of some 300 MB --------------------------------------------
sqlite3 "$db" "CREATE TABLE walk_filler (b BLOB);
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)
  INSERT INTO walk_filler SELECT randomblob(1048576) FROM n;"
size=$(stat -c %s "$db")
[ "$size" -gt 300000000 ] || fail "the data file is only $size bytes"
open_main_window large
! message_box_now || fail "a message at the start with the large data file"
stop_program

# ---- one page in its middle overwritten ------------------------------------
page=$(od -An -tu1 -j16 -N2 "$db" | awk '{ print $1 * 256 + $2 }')
[ "$page" = 1 ] && page=65536
[ "$page" -ge 512 ] || fail "no page size in the data file header"
middle=$((size / page / 2))
head -c "$page" /dev/zero | tr '\0' '\125' | dd of="$db" bs="$page" seek="$middle" conv=notrunc status=none
[ "$(stat -c %s "$db")" = "$size" ] || fail "the overwrite changed the file size"
open_main_window damaged
box=$(message_box) || fail "the damaged page was not told"
# Told once the main window was there.
xdotool getwindowname "$main" >/dev/null 2>&1 || fail "the main window was gone when the damage was told"
told=$(grep -n "数据文件损坏:" "$folder/LOG/$day/InitSoft.txt" | tail -1 | cut -d: -f1)
started=$(grep -n "软件启动" "$folder/LOG/$day/InitSoft.txt" | tail -1 | cut -d: -f1)
[ -n "$told" ] && [ "$told" -gt "$started" ] || fail "the damage was not logged after the start"
import -window root "$shots/settings_walk_damaged.png"
eval "$(xdotool getwindowgeometry --shell "$box")"
import -window root -crop "419x177+$X+$Y" +repage "$shots/settings_walk_damaged_box.png"
click "$box" 209 158
stop_program
echo "settings walk passed"
