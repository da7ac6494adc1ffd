# Ports for test scripts, sourced: a block of the ports the test kit hands
# out (2000..9999 in blocks of 50, a lock file per block in
# <tmp>/vq-held-ports), locked by this script for as long as it runs, so
# that no other test process of the run binds its ports. Sourcing takes the
# block (waiting up to five minutes for one); afterwards:
#   held_port            prints the next port of the block, free for TCP and
#                        UDP on every address when it was checked
#   program_ports INI    writes a held port into every port setting of the
#                        program the file does not set yet (the same ports
#                        at every call; keeps the file's line ends)
#   held_picture_ports   points the device library's picture ports
#                        (DEVLINKA_PICTURE_PORT) at a picture block of the kit
# Ports handed out are counted in a file beside the block's lock file, so
# held_port works in $(...) too.

vq_held_tmp=${TMPDIR:-/tmp}

# Locks one of COUNT block files in <tmp>/FOLDER on a file descriptor kept
# open by this shell; sets vq_block to its number.
vq_lock_block() {
  local folder=$vq_held_tmp/$1 count=$2 k i fd
  mkdir -p "$folder"
  local start=$(($$ % count)) deadline=$((SECONDS + 300))
  while :; do
    for ((i = 0; i < count; i++)); do
      k=$(((start + i) % count))
      exec {fd}<>"$folder/block$k" || continue
      if flock -n "$fd"; then vq_block=$k; return 0; fi
      exec {fd}>&-
    done
    if ((SECONDS > deadline)); then
      echo "heldports: no block of $count free in $folder for 5 minutes" >&2
      exit 1
    fi
    sleep 0.1
  done
}

vq_lock_block vq-held-ports 160
vq_held_first=$((2000 + vq_block * 50))
vq_held_count=$vq_held_tmp/vq-held-ports/block$vq_block.next  # the block holder's own
echo "$vq_held_first" >"$vq_held_count"

held_port() {
  local port end=$((vq_held_first + 50))
  port=$(<"$vq_held_count")
  port=$(python3 - "$port" "$end" <<'PY'
import socket, sys
port, end = int(sys.argv[1]), int(sys.argv[2])
default = {3306, 3316, 9000, 9801, 9851, 9888, 9899}
def unbound(p):
    for kind in (socket.SOCK_STREAM, socket.SOCK_DGRAM):
        s = socket.socket(socket.AF_INET, kind)
        try:
            s.bind(("0.0.0.0", p))
        except OSError:
            return False
        finally:
            s.close()
    return True
while port < end and (port in default or not unbound(port)):
    port += 1
print(port)
PY
)
  if ((port >= end)); then
    echo "heldports: the block of $vq_held_first is used up" >&2
    return 1
  fi
  echo $((port + 1)) >"$vq_held_count"
  echo "$port"
}

vq_program_ports=""
program_ports() {
  local ini=$1 where port
  # The same ports at every call: a script that writes its settings anew
  # between starts keeps them.
  if [ -z "$vq_program_ports" ]; then
    for where in Con/ServerPort Basic/VisitorServerPort TvBoard/UdpPort TvBoard/TcpPort TvBoard/BoardPort \
        Device/CtrlPort; do
      port=$(held_port) || return 1
      vq_program_ports="$vq_program_ports $where=$port"
    done
  fi
  mkdir -p "$(dirname "$ini")"
  # shellcheck disable=SC2086
  python3 - "$ini" $vq_program_ports <<'PY'
import os, sys
path, pairs = sys.argv[1], sys.argv[2:]
text = open(path, newline="", encoding="latin-1").read() if os.path.exists(path) else ""
nl = "\r\n" if "\r\n" in text else "\n"
lines = text.splitlines()
for pair in pairs:
    where, port = pair.split("=")
    section, key = where.split("/")
    start = next((i for i, l in enumerate(lines) if l.strip().lower() == "[" + section.lower() + "]"), None)
    if start is None:
        lines += ["[" + section + "]", key + "=" + port]
        continue
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("[")), len(lines))
    found = [i for i in range(start + 1, end) if lines[i].split("=")[0].strip().lower() == key.lower()]
    if found:
        continue  # the script's own port stays
    lines.insert(end, key + "=" + port)
open(path, "w", newline="", encoding="latin-1").write(nl.join(lines) + nl)
PY
}

held_picture_ports() {
  vq_lock_block vq-picture-ports 11
  export DEVLINKA_PICTURE_PORT=$((10000 + vq_block * 2000))
}
