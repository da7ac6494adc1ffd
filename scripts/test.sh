#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
# CI builds with warnings as errors.
bash "$top/scripts/build.sh" -DVQ_BUILD_TESTS=ON ${CI:+-DVQ_WERROR=ON}
build=${VQ_BUILD_DIR:-$top/build}
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
