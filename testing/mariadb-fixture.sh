#!/usr/bin/env bash
# Private MariaDB server for the tests: mariadb-fixture.sh start|stop DIR [OWNER]
# start: initialises a data folder under DIR, starts mariadbd on a free port
# of 127.0.0.1, creates a password user for TCP and writes DIR/info. With
# OWNER (a process id), the server is stopped and DIR removed once that
# process has ended, however it ended.
# stop: ends the server started under DIR.
# Nothing here depends on the host name resolving: the data folder is made
# with --force (no resolveip check), the server runs with --skip-name-resolve
# and every account is bound to 127.0.0.1 or the socket.
set -euo pipefail
cmd=${1:?start|stop}
dir=${2:?folder}
dir=$(realpath -m "$dir")
owner=${3:-}

find_bin() { command -v "$1" 2>/dev/null || { [ -x "/usr/sbin/$1" ] && echo "/usr/sbin/$1"; } || true; }

# The first lines of a log, after a one-line reason, on stderr.
show_log() {
  echo "$1, first lines of $2:" >&2
  head -n 15 "$2" >&2 2>/dev/null || echo "(no log)" >&2
}

pidfile="$dir/mysqld.pid"

# True when PID is the MariaDB server started for this folder (a stale pid
# file may name any other process).
own_server() {
  local pid=$1 exe
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || return 1
  exe=${exe% (deleted)}
  case "${exe##*/}" in mariadbd|mysqld) ;; *) return 1 ;; esac
  tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qxF -- "--pid-file=$pidfile"
}

stop_server() {
  local pid; pid=$(cat "$pidfile" 2>/dev/null || true)
  if own_server "$pid"; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do own_server "$pid" || break; sleep 0.1; done
    if own_server "$pid"; then kill -9 "$pid" 2>/dev/null || true; fi
  fi
  rm -f "$dir/info"
}

case "$cmd" in
start)
  stop_server
  rm -rf "$dir"
  # The socket path must stay short (108 bytes); keep it in /tmp.
  sock=$(mktemp -u /tmp/vq-mysql-XXXXXX.sock)
  # Its own temporary folder: other servers and installs of the run share /tmp.
  mkdir -p "$dir/data" "$dir/tmp"
  mariadbd=$(find_bin mariadbd); installdb=$(find_bin mariadb-install-db); client=$(find_bin mariadb)
  [ -n "$mariadbd" ] && [ -n "$installdb" ] && [ -n "$client" ] || { echo "mariadb-server is not installed" >&2; exit 1; }
  user_opt=(); [ "$(id -u)" = 0 ] && user_opt=(--user=root)
  if ! "$installdb" --no-defaults "${user_opt[@]}" --datadir="$dir/data" --tmpdir="$dir/tmp" --skip-test-db --force \
      --auth-root-authentication-method=socket >"$dir/install.log" 2>&1; then
    show_log "mariadb-install-db failed" "$dir/install.log"
    exit 1
  fi
  # A held port: the server inherits the block's lock and keeps it while it
  # runs. Tried a few times, should the server not start on one.
  source "$(dirname "${BASH_SOURCE[0]}")/heldports.sh"
  ready=0
  for attempt in 1 2 3; do
    port=$(held_port)
    rm -f "$pidfile"
    setsid "$mariadbd" --no-defaults "${user_opt[@]}" --datadir="$dir/data" --tmpdir="$dir/tmp" --socket="$sock" \
        --pid-file="$pidfile" --bind-address=127.0.0.1 --port="$port" --skip-name-resolve \
        --log-error="$dir/error.log" --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
        --innodb-buffer-pool-size=64M --innodb-flush-log-at-trx-commit=2 --max-connections=500 \
        </dev/null >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 1 300); do
      if "$client" --no-defaults --socket="$sock" -uroot -e 'select 1' >/dev/null 2>&1; then ready=1; break; fi
      kill -0 "$server" 2>/dev/null || break  # ended at once (port taken, bad folder)
      sleep 0.1
    done
    [ "$ready" = 1 ] && break
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  done
  if [ "$ready" != 1 ]; then
    show_log "mariadbd did not start" "$dir/error.log"
    grep -m 5 '\[ERROR\]' "$dir/error.log" >&2 2>/dev/null || true
    stop_server
    exit 1
  fi
  pass="vq$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
  "$client" --no-defaults --socket="$sock" -uroot -e "
    CREATE USER 'vqtest'@'127.0.0.1' IDENTIFIED BY '$pass';
    GRANT ALL PRIVILEGES ON *.* TO 'vqtest'@'127.0.0.1' WITH GRANT OPTION;
    FLUSH PRIVILEGES;"
  printf 'host 127.0.0.1\nport %s\nuser vqtest\npassword %s\nsocket %s\nclient %s\n' \
      "$port" "$pass" "$sock" "$client" >"$dir/info"
  if [[ "$owner" =~ ^[0-9]+$ ]]; then
    setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done; bash "$2" stop "$3"; rm -rf "$3"' \
        _ "$owner" "$(realpath "$0")" "$dir" </dev/null >/dev/null 2>&1 &
  fi
  echo "mariadb fixture on 127.0.0.1:$port"
  ;;
stop)
  stop_server
  echo "mariadb fixture stopped"
  ;;
*) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
