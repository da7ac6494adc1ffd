#!/usr/bin/env bash
# The MySQL server installed beside the program: a MariaDB server with its
# data folder under DIR, listening on 127.0.0.1:PORT.
#   local-mysql.sh start DIR PORT   initialise DIR/data on first use, then start
#   local-mysql.sh stop DIR         end the server by DIR/mysqld.pid
#   local-mysql.sh status DIR       exit 0 when the server runs
# On first use the administrator 'root'@'127.0.0.1' gets the password in the
# environment variable LOCAL_MYSQL_ROOT_PASSWORD (never on the command line).
# Nothing depends on the host name resolving: the data folder is made with
# --force (no resolveip check) and the server runs with --skip-name-resolve.
# The pid file is trusted only for this folder's own server: a process whose
# executable is not mariadbd, or whose --pid-file is another, is never ended.
set -euo pipefail
cmd=${1:?start|stop|status}
dir=$(realpath -m "${2:?folder}")
port=${3:-3316}

find_bin() { command -v "$1" 2>/dev/null || { [ -x "/usr/sbin/$1" ] && echo "/usr/sbin/$1"; } || true; }

pidfile="$dir/mysqld.pid"

# True when PID is the MariaDB server started for this folder.
own_server() {
  local pid=$1 exe
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || return 1
  exe=${exe% (deleted)}
  case "${exe##*/}" in mariadbd|mysqld) ;; *) return 1 ;; esac
  tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qxF -- "--pid-file=$pidfile"
}

running() {
  [ -f "$pidfile" ] || return 1
  local pid; pid=$(cat "$pidfile" 2>/dev/null || true)
  own_server "$pid"
}

# The first lines of a log, after a one-line reason, on stderr.
show_log() {
  echo "$1, first lines of $2:" >&2
  head -n 15 "$2" >&2 2>/dev/null || echo "(no log)" >&2
}

stop_server() {
  if ! running; then
    if [ -f "$pidfile" ]; then
      local stale; stale=$(cat "$pidfile" 2>/dev/null || true)
      if [[ "$stale" =~ ^[0-9]+$ ]] && kill -0 "$stale" 2>/dev/null; then
        echo "stale pid file: process $stale is not the server of $dir, left running" >&2
      fi
    fi
    rm -f "$pidfile"
    return 0
  fi
  local pid; pid=$(cat "$pidfile")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 150); do own_server "$pid" || break; sleep 0.1; done
  if own_server "$pid"; then kill -9 "$pid" 2>/dev/null || true; fi
  rm -f "$pidfile"
}

# SQL string literal: backslashes and quotes escaped.
sql_quote() { local s=${1//\\/\\\\}; s=${s//\'/\\\'}; printf "'%s'" "$s"; }

case "$cmd" in
start)
  [[ "$port" =~ ^[0-9]+$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] || { echo "bad port: $port" >&2; exit 2; }
  if running; then echo "running"; exit 0; fi
  mariadbd=$(find_bin mariadbd); installdb=$(find_bin mariadb-install-db); client=$(find_bin mariadb)
  [ -n "$mariadbd" ] && [ -n "$installdb" ] && [ -n "$client" ] || { echo "mariadb-server is not installed" >&2; exit 1; }
  mkdir -p "$dir"
  # The socket path must stay short (108 bytes); it lives in /tmp, named in DIR/socket.
  [ -s "$dir/socket" ] || mktemp -u /tmp/vq-local-mysql-XXXXXX.sock >"$dir/socket"
  sock=$(cat "$dir/socket")
  user_opt=(); [ "$(id -u)" = 0 ] && user_opt=(--user=root)
  # Temporary files of each server stay in its own folder.
  mkdir -p "$dir/tmp"
  fresh=0
  # The marker is written once the administrator exists: a half-made data
  # folder is made again.
  if [ ! -f "$dir/data/vq-initialised" ]; then
    fresh=1
    rm -rf "$dir/data"; mkdir -p "$dir/data"
    if ! "$installdb" --no-defaults "${user_opt[@]}" --datadir="$dir/data" --tmpdir="$dir/tmp" --skip-test-db \
        --force --auth-root-authentication-method=socket >"$dir/install.log" 2>&1; then
      show_log "data folder not initialised" "$dir/install.log"
      rm -rf "$dir/data"
      exit 1
    fi
  fi
  setsid "$mariadbd" --no-defaults "${user_opt[@]}" --datadir="$dir/data" --tmpdir="$dir/tmp" --socket="$sock" \
      --pid-file="$pidfile" --bind-address=127.0.0.1 --port="$port" --skip-name-resolve \
      --log-error="$dir/error.log" --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
      --innodb-buffer-pool-size=64M </dev/null >/dev/null 2>&1 &
  server=$!
  ready=0
  for _ in $(seq 1 600); do
    if "$client" --no-defaults --socket="$sock" -uroot -e 'select 1' >/dev/null 2>&1; then ready=1; break; fi
    kill -0 "$server" 2>/dev/null || break  # ended at once (port in use, bad folder)
    sleep 0.1
  done
  if [ "$ready" != 1 ]; then
    show_log "server did not start" "$dir/error.log"
    grep -m 5 '\[ERROR\]' "$dir/error.log" >&2 2>/dev/null || true
    kill "$server" 2>/dev/null || true
    stop_server
    exit 1
  fi
  if [ "$fresh" = 1 ]; then
    pass=${LOCAL_MYSQL_ROOT_PASSWORD:-}
    [ -n "$pass" ] || { echo "LOCAL_MYSQL_ROOT_PASSWORD is empty" >&2; stop_server; rm -rf "$dir/data"; exit 2; }
    if ! "$client" --no-defaults --socket="$sock" -uroot -e "
        CREATE USER 'root'@'127.0.0.1' IDENTIFIED BY $(sql_quote "$pass");
        GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
        FLUSH PRIVILEGES;"; then
      stop_server; rm -rf "$dir/data"; exit 1
    fi
    touch "$dir/data/vq-initialised"
  fi
  echo "started on 127.0.0.1:$port"
  ;;
stop)
  stop_server
  echo "stopped"
  ;;
status)
  running
  ;;
*) echo "usage: $0 start DIR PORT | stop DIR | status DIR" >&2; exit 2 ;;
esac
