#!/usr/bin/env bash
# The two MariaDB set-ups (the test fixture and the server script beside the
# program) on a machine whose host name does not resolve: run in a private
# mount namespace whose /etc/hosts is empty. Also: a stale pid file naming
# another process leaves that process alone, and a failed set-up shows the
# first lines of its log.
#   mariadb_noresolve_test.sh SOURCE_DIR      (exit 77: no namespace here, skipped)
set -euo pipefail
top=$(realpath "${1:?source folder}")
fixture="$top/testing/mariadb-fixture.sh"
local_mysql="$top/scripts/local-mysql.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "${VQ_NORESOLVE_INNER:-}" != 1 ]; then
  work=$(mktemp -d /tmp/vq-noresolve-XXXXXX)
  cleanup() {
    bash "$fixture" stop "$work/fixture" >/dev/null 2>&1 || true
    bash "$local_mysql" stop "$work/mysql" >/dev/null 2>&1 || true
    [ -n "${sleeper:-}" ] && kill "$sleeper" 2>/dev/null
    rm -rf "$work"
  }
  trap cleanup EXIT
  : >"$work/hosts"
  if [ "$(id -u)" = 0 ]; then ns=(unshare -m); else ns=(unshare -r -m); fi
  if ! "${ns[@]}" true 2>/dev/null; then echo "no private mount namespace here: skipped"; exit 77; fi
  # An unrelated process for the stale pid files.
  sleep 300 &
  sleeper=$!
  "${ns[@]}" env VQ_NORESOLVE_INNER=1 VQ_WORK="$work" VQ_SLEEPER="$sleeper" bash "$0" "$@"
  kill -0 "$sleeper" 2>/dev/null || fail "the process named by the stale pid files was ended"
  echo "PASS"
  exit 0
fi

# Inside the namespace.
work=$VQ_WORK
mount --bind "$work/hosts" /etc/hosts
if getent hosts "$(uname -n)" >/dev/null || getent hosts localhost >/dev/null; then
  fail "host names still resolve"
fi
client=$(command -v mariadb)
source "$top/testing/heldports.sh"

echo "== test fixture"
bash "$fixture" start "$work/fixture" || fail "fixture did not start"
declare -A info
while read -r k v; do info[$k]=$v; done <"$work/fixture/info"
"$client" --no-defaults -h127.0.0.1 -P"${info[port]}" -u"${info[user]}" -p"${info[password]}" \
    -e 'select 1' >/dev/null || fail "fixture user cannot log in over TCP"
bash "$fixture" stop "$work/fixture"
echo "$VQ_SLEEPER" >"$work/fixture/mysqld.pid"
bash "$fixture" stop "$work/fixture" >/dev/null
kill -0 "$VQ_SLEEPER" 2>/dev/null || fail "fixture stop ended the process of a stale pid file"

echo "== server beside the program"
port=$(held_port)
LOCAL_MYSQL_ROOT_PASSWORD='s3cret pass' bash "$local_mysql" start "$work/mysql" "$port" || fail "local server did not start"
"$client" --no-defaults -h127.0.0.1 -P"$port" -uroot -p's3cret pass' -e 'select 1' >/dev/null ||
  fail "root cannot log in over TCP"
bash "$local_mysql" status "$work/mysql" || fail "status does not see the server"
bash "$local_mysql" stop "$work/mysql" >/dev/null
if bash "$local_mysql" status "$work/mysql"; then fail "server still runs after stop"; fi
# A second start uses the existing data folder.
bash "$local_mysql" start "$work/mysql" "$port" >/dev/null || fail "second start failed"
bash "$local_mysql" stop "$work/mysql" >/dev/null
echo "$VQ_SLEEPER" >"$work/mysql/mysqld.pid"
if bash "$local_mysql" status "$work/mysql"; then fail "status takes a stale pid file for the server"; fi
out=$(bash "$local_mysql" stop "$work/mysql" 2>&1) || fail "stop with a stale pid file failed"
kill -0 "$VQ_SLEEPER" 2>/dev/null || fail "local stop ended the process of a stale pid file"
grep -q "stale pid file: process $VQ_SLEEPER" <<<"$out" || fail "stale pid file not reported: $out"

echo "== failed set-up shows its log"
mkdir -p "$work/fake"
cat >"$work/fake/mariadb-install-db" <<'EOF'
#!/bin/sh
echo "first line of the install log"
echo "second line"
exit 1
EOF
chmod +x "$work/fake/mariadb-install-db"
for script in "$fixture" "$local_mysql"; do
  if out=$(PATH="$work/fake:$PATH" LOCAL_MYSQL_ROOT_PASSWORD=x bash "$script" start "$work/failing" "$(held_port)" 2>&1); then
    fail "$script: start succeeded with a failing mariadb-install-db"
  fi
  grep -q "first lines of $work/failing/.*install.log" <<<"$out" || fail "$script: no log named: $out"
  grep -q "first line of the install log" <<<"$out" || fail "$script: log lines not shown: $out"
  rm -rf "$work/failing"
done
echo "inner checks passed"
