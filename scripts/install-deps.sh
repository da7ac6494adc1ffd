#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Quick when everything is present already.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-mysql libqt6sql6-odbc
  qt6-charts-dev qt6-webengine-dev qt6-multimedia-dev libgl-dev
  libcjson-dev libcurl4-openssl-dev libprotobuf-dev protobuf-compiler
  libjpeg-dev zlib1g-dev libssl-dev libopencc-dev libxlsxwriter-dev
  mariadb-server mariadb-client unixodbc-dev tdsodbc
  xvfb xauth xdotool fonts-wqy-microhei libxkbcommon-dev
  libsqlite3-dev libopencv-dev clang libclang-rt-14-dev
  sqlite3 imagemagick qt6-translations-l10n libfaketime
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm for the chart library: Debian's, unless the machine's Node.js brings
# its own (which conflicts with Debian's npm package).
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q -o DPkg::Lock::Timeout=600
  $sudo apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi

# The chart library of the project dashboard: ECharts 4.5.0 from npm into a
# git-ignored folder, embedded by the build (nothing is fetched at run time).
top=$(cd "$(dirname "$0")/.." && pwd)
echarts_dir="$top/.cache/echarts"
if [ ! -f "$echarts_dir/node_modules/echarts/dist/echarts.js" ]; then
  mkdir -p "$echarts_dir"
  npm install --prefix "$echarts_dir" --no-save --no-audit --no-fund --loglevel=error echarts@4.5.0
fi
