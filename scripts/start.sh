#!/usr/bin/env bash
# Installs what is needed, builds, and starts Vardeliq on the embedded
# database (SQLite). Without a display it runs under Xvfb.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh" -DVQ_BUILD_TESTS=OFF -DVQ_BUILD_BENCH=OFF
build=${VQ_BUILD_DIR:-$top/build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a "$build/program/Vardeliq"
fi
exec "$build/program/Vardeliq"
