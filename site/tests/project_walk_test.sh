#!/usr/bin/env bash
# The real Vardeliq from a copy of the program folder as the build lays it
# out, under a private X server: in the construction-site scene the
# administrator opens the project menu, whose first tile shows the project
# information with the month chart drawn by the embedded ECharts; edits and
# saves the project; picks the month before, whose passes draw bars; then
# imports a small web-edition database (on the MariaDB fixture) through the
# database settings page's "Web数据同步". Pictures in the three languages.
# Usage: project_walk_test.sh PROGRAM_DIR SCREENSHOT_DIR MARIADB_INFO
set -euo pipefail
program=$1
shots=$2
info=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../app/tests/xwalk.sh"
xwalk_start
xdotool search --sync --name '^project walk keeps the display$' >/dev/null 2>&1 &
mkdir -p "$shots"
db=$folder/Data/DravikData.db
sql() { sqlite3 -cmd ".timeout 5000" "$db" "$1"; }
fail() {
  [ -n "${main:-}" ] && shot "$shots/project_walk_failure.png" 2>/dev/null || true
  report "$1"
  exit 1
}
# Pixels of the chart's bar colour in a picture.
bars() { convert "$1" -fuzz 3% -fill black +opaque '#3398DB' -fill white -opaque '#3398DB' -format '%[fx:int(mean*w*h)]' info:; }

mkdir -p "$folder/iniconfig"
port=$(held_port)
printf '[Basic]\nScene=1\nLanguage=0\n[Con]\nServerPort=%s\n' "$port" >"$ini"
set_key() {  # key value
  sed -i "s/^$1=.*/$1=$2/" "$ini"
  grep -q "^$1=$2" "$ini" || fail "$1 could not be set"
}

# ---- the project information page ------------------------------------------
open_main_window zh
read_release_notes || fail "the release notes stayed"
# Last month's passes of a worker with a work record: the chart's bars.
last=$(date -d "$(date +%Y-%m-01) -1 day" +%Y-%m)
sql "INSERT INTO FC_WorkerInfo (WI_Name, WI_PName, WI_TName) VALUES ('W1', 'U1', 'T1');
     INSERT INTO FC_WorkRecord (Per_AutoID, WR_CheckTypeNum) VALUES (1, 0);" || fail "no worker"
for d in 03 04 10 11 12; do
  # Stored seconds: the wall clock read as UTC, less 8 hours.
  t=$(( $(date -u -d "$last-$d 08:00:00" +%s) - 28800 ))
  sql "INSERT INTO FC_InOut (IO_PersonId, IO_InOutTime, IO_snaptime) VALUES ('1', $t, '$last-$d 08:00:00')"
done
at 740 550
wait_for '[ -f "$folder/js/echarts.js" ]' 300 || fail "js/echarts.js was not written"
wait_for '[ "$(stat -c %s "$folder/js/echarts.js")" = 2982349 ]' 300 || fail "js/echarts.js is not the embedded file"
# The project information page, hosted once the menu shows, writes the area codes.
wait_for '[ "$(grep -c "" "$folder/iniconfig/AreaCode.ini" 2>/dev/null)" = 523 ]' 300 ||
  fail "the area-code file has not 523 lines"
shot "$shots/project_walk_info_zh.png"
# 编辑: name and general contractor, 保存.
at 1237 97
sleep 1
type_into 1000 132 "Tower1"
type_into 1000 188 "BuildCo"
at 1180 775
sleep 1.5
wait_for '[ "$(sql "SELECT PI_Name || '"':'"' || PI_Company || '"':'"' || PI_SendFlag FROM FC_ProjectInfo")" = "Tower1:BuildCo:0" ]' 50 ||
  fail "the project was not saved: $(sql 'SELECT * FROM FC_ProjectInfo')"
shot "$shots/project_walk_saved_zh.png"
xdotool key Return
sleep 1
# The month picker: the month before, stepped with the keys (the month
# part does not carry into the year: January steps the year back first).
at 1203 395
if [ "$(date +%m)" = 01 ]; then
  xdotool key Down Tab
  for _ in $(seq 11); do xdotool key Up; sleep 0.1; done
else
  xdotool key Tab Down
fi
sleep 4
shot "$shots/project_walk_chart_zh.png"
[ "$(bars "$shots/project_walk_chart_zh.png")" -gt 200 ] || fail "no bars in the chart of $last"
stop_program

# ---- the web-edition import --------------------------------------------------
host=$(awk '$1 == "host" {print $2}' "$info")
mport=$(awk '$1 == "port" {print $2}' "$info")
user=$(awk '$1 == "user" {print $2}' "$info")
pass=$(awk '$1 == "password" {print $2}' "$info")
client=$(awk '$1 == "client" {print $2}' "$info")
webdb=vqwalk_web_$$
mysql_web() { "$client" --no-defaults -h"$host" -P"$mport" -u"$user" -p"$pass" "$@"; }
mysql_web -e "CREATE DATABASE $webdb CHARACTER SET utf8mb4" || fail "no web database"
trap 'mysql_web -e "DROP DATABASE IF EXISTS $webdb" >/dev/null 2>&1 || true; xwalk_cleanup' EXIT
mysql_web "$webdb" <<'SQL' || fail "web tables not made"
CREATE TABLE t_public_config (code varchar(50), value varchar(50));
CREATE TABLE device_group (id int, title varchar(50), parent_id int, idx int);
CREATE TABLE device (id int, name varchar(50), ip varchar(50), version varchar(50), inout_flag int, serial varchar(50), group_id int);
CREATE TABLE person_group (id int, title varchar(50), parent_id int, idx int);
CREATE TABLE person_pass_rule (id int, name varchar(50), pass_num int, pass_period varchar(100), pass_monday int, pass_tuesday int, pass_wednesday int, pass_thursday int, pass_friday int, pass_saturday int, pass_sunday int, start_time varchar(20), expire_time varchar(20), create_time int);
CREATE TABLE t_public_dictionary (id int, classify_id int, code int, code_name varchar(50));
CREATE TABLE t_public_dictionary_classify (id int, name varchar(50));
CREATE TABLE person (id varchar(50), code varchar(50), name varchar(50), ic_num varchar(50), id_num varchar(50), gender int, ethnic varchar(20), birthday date, address varchar(100), birthplace varchar(100), job int, group_id int, face_id int, pass_num int, pass_period varchar(100), pass_monday int, pass_tuesday int, pass_wednesday int, pass_thursday int, pass_friday int, pass_saturday int, pass_sunday int, start_time varchar(20), expire_time varchar(20));
CREATE TABLE person_face (id int, url varchar(200));
CREATE TABLE person_device_grant (id int, person_id varchar(50), device_id int, pass_num int, pass_period varchar(100), pass_monday int, pass_tuesday int, pass_wednesday int, pass_thursday int, pass_friday int, pass_saturday int, pass_sunday int, start_time varchar(20), expire_time varchar(20));
CREATE TABLE face_recog_record (id int, person_id varchar(50), person_code varchar(50), person_name varchar(50), person_type int, inout_flag int, snap_time datetime, snap_pic varchar(200), compare_pic varchar(200), device_id int, face_id varchar(50), device_name varchar(50));
INSERT INTO t_public_config VALUES ('sys.db.version', '20200101');
INSERT INTO device_group VALUES (1, '一号门', 0, 1);
INSERT INTO device VALUES (1, '闸机', '10.9.0.1:8090', 'V1.2.3.4567', 1, 'SN1', 1);
INSERT INTO person_group VALUES (1, '工程部', 0, 1);
INSERT INTO person_face VALUES (1, 'face/p1.jpg');
INSERT INTO person (id, code, name, gender, group_id, face_id, pass_num, pass_period) VALUES ('p1', 'C1', '张三', 1, 1, 1, 0, '06:00~22:00'), ('p2', 'C2', '李四', 2, 1, NULL, 0, '');
INSERT INTO person_device_grant VALUES (1, 'p1', 1, 0, '06:00~22:00', 1,1,1,1,1,1,1, '', '');
INSERT INTO face_recog_record VALUES (1, 'p1', 'C1', '张三', 1, 1, '2026-12-30 08:00:00', '', '', 1, '', '闸机');
SQL
install=$work/webinstall
mkdir -p "$install/file/face"
convert -size 120x160 xc:'#336699' "$install/file/face/p1.jpg"
# The connection settings as the window's panel writes them (password scrambled).
python3 - "$folder/iniconfig/DravikWebConfig.ini" "$host" "$mport" "$user" "$pass" "$webdb" <<'PY'
import sys
path, host, port, user, password, database = sys.argv[1:]
s = "".join(chr(ord(c) ^ (0x11 + (i * 37 + 0x2B) % 0x5D)) for i, c in enumerate(password))
open(path, "w").write("[WeBconfig]\r\nServerIP=%s\r\nPort=%s\r\nUsername=%s\r\nPassword=$sx$%s\r\nDatabase=%s\r\n"
                      % (host, port, user, s.encode().hex(), database))
PY
open_main_window web
at 455 550  # 系统维护
sleep 2
at 90 181   # 数据库设置
sleep 2
shot "$shots/project_walk_setsql_zh.png"
at 252 383  # Web数据同步
web=$(wait_for 'xdotool search --onlyvisible --name "^Web版数据同步$" >/dev/null 2>&1' 50 &&
      xdotool search --onlyvisible --name "^Web版数据同步$" | head -1) || fail "the import window did not open"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$web")"
wx=$X wy=$Y
# The folder box: the web install folder; 开始导入.
xdotool mousemove $((wx + 300)) $((wy + 25)) click 1
xdotool key ctrl+a
xdotool type --delay 10 "$install/"
sleep 0.3
# The browse button, then 开始导入.
xdotool key Tab Tab space
wait_for '[ "$(sql "SELECT COUNT(*) FROM FC_InOut WHERE IO_PersonId = '"'p1'"'")" = 1 ]' 300 ||
  fail "the pass record was not imported: $(sql 'SELECT COUNT(*) FROM FC_person')"
sleep 2
import -window root -crop "1280x800+$main_x+$main_y" +repage "$shots/project_walk_import_zh.png"
[ "$(sql "SELECT Per_Name || ':' || Per_PathPic1 || ':' || Per_Source FROM FC_person WHERE Per_PersonId = 'p1'")" = "张三:PerPic/p1.jpg:3" ] ||
  fail "the person was not imported: $(sql 'SELECT Per_PersonId, Per_Name, Per_PathPic1 FROM FC_person')"
[ -f "$folder/PerPic/p1.jpg" ] || fail "no photo written"
[ "$(sql "SELECT Dev_IP || ':' || Dev_Type FROM FC_device")" = "10.9.0.1:4567" ] || fail "the device was not imported"
[ "$(sql "SELECT COUNT(*) FROM FC_Power WHERE Pow_PassPeriod = '06:00:00,22:00:00' AND Pow_Opper = 1")" = 1 ] ||
  fail "the grant was not imported"
xdotool key Return
sleep 1
stop_program

# ---- the page in Traditional Chinese and English ---------------------------
for lang in 1 2; do
  tag=$([ "$lang" = 1 ] && echo tw || echo en)
  set_key Language "$lang"
  open_main_window "info-$tag"
  at 740 550
  sleep 4
  at 1237 97
  sleep 1
  shot "$shots/project_walk_info_$tag.png"
  stop_program
done
echo "project walk: project saved, the month chart drawn, the web edition imported"
