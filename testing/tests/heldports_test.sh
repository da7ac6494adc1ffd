#!/usr/bin/env bash
# The scripts' held ports: a block of the test kit's lock files held while
# the script runs, its ports handed out once each (also from $(...)), never a
# default port, free for TCP and UDP on any address; the program's port
# settings written into a settings file without touching what it holds, the
# same ports at every call.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../heldports.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

first=$((2000 + vq_block * 50))
lock=${TMPDIR:-/tmp}/vq-held-ports/block$vq_block
if flock -n "$lock" true; then fail "block $vq_block is not held"; fi

seen=" "
for _ in 1 2 3 4 5 6 7 8; do
  p=$(held_port)
  ((p >= first && p < first + 50)) || fail "port $p is not of block $vq_block"
  case " 3306 3316 9000 9801 9851 9888 9899 " in *" $p "*) fail "default port $p handed out" ;; esac
  case "$seen" in *" $p "*) fail "port $p handed out twice" ;; esac
  seen="$seen$p "
  python3 - "$p" <<'PY' || fail "port $p is not free"
import socket, sys
for kind in (socket.SOCK_STREAM, socket.SOCK_DGRAM):
    s = socket.socket(socket.AF_INET, kind)
    s.bind(("127.0.0.2", int(sys.argv[1])))
    s.close()
PY
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ini=$work/iniconfig/DravikConfig.ini
mkdir -p "$work/iniconfig"
printf '[Basic]\r\nScene=2\r\n[Con]\r\nServerPort=1234\r\n' >"$ini"
program_ports "$ini"
value() { sed -n "/^\[$1\]/,/^\[/{s/^$2=\([0-9]*\)\r\$/\1/p}" "$ini"; }
[ "$(value Con ServerPort)" = 1234 ] || fail "the file's own port was replaced: $(cat -A "$ini")"
grep -q $'^Scene=2\r$' "$ini" || fail "Scene was lost: $(cat -A "$ini")"
ports=""
for where in Basic/VisitorServerPort TvBoard/UdpPort TvBoard/TcpPort TvBoard/BoardPort Device/CtrlPort; do
  p=$(value "${where%/*}" "${where#*/}")
  [ -n "$p" ] || fail "$where not written: $(cat -A "$ini")"
  case "$seen$ports" in *" $p "*) fail "$where=$p handed out before" ;; esac
  ports="$ports$p "
done
[ "$(grep -vc $'\r$' "$ini")" = 0 ] || fail "line ends changed: $(cat -A "$ini")"
# Written anew, the file gets the same ports again.
before=$(cat "$ini")
printf '[Basic]\r\nScene=2\r\n[Con]\r\nServerPort=1234\r\n' >"$ini"
program_ports "$ini"
[ "$(cat "$ini")" = "$before" ] || fail "other ports at the second call: $(cat -A "$ini")"
echo "PASS"
