#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test; then
# builds again with AddressSanitizer + UndefinedBehaviorSanitizer in a second
# build dir (build-asan) and runs the suite there (VQ_SKIP_ASAN=1 skips it).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
free_gib() { df -Pk "$1" | awk 'NR==2 {printf "%d", $4 / 1048576}'; }
echo "disk: $(free_gib "$top") GiB free"
bash "$top/scripts/install-deps.sh"
# CI builds with warnings as errors.
bash "$top/scripts/build.sh" -DVQ_BUILD_TESTS=ON ${CI:+-DVQ_WERROR=ON}
build=${VQ_BUILD_DIR:-$top/build}
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 900)

if [ "${VQ_SKIP_ASAN:-0}" != 1 ]; then
  asan=${VQ_ASAN_BUILD_DIR:-$top/build-asan}
  # The second build needs about 2.5 GiB; where the disk is short, the first
  # build's object files go (its programs stay; the next build redoes them).
  if [ "$(free_gib "$top")" -lt 6 ]; then
    echo "disk: $(free_gib "$top") GiB free, removing $build's object files"
    find "$build" -name '*.o' -delete
  fi
  # Line tables are enough for the sanitizers' stack traces.
  VQ_BUILD_DIR=$asan bash "$top/scripts/build.sh" -DVQ_BUILD_TESTS=ON -DVQ_BUILD_BENCH=OFF \
    -DVQ_SANITIZE=address,undefined \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  # Leaks are not checked: Qt and the database drivers keep process-lifetime
  # allocations that LeakSanitizer reports at exit. A test that cannot run
  # under the sanitizer gets the label no-asan, with the reason beside it
  # (app_first_start: a system X library trips the strict string checks; the
  # one memory measurement, of the visitor listener, skips itself instead:
  # freed memory stays in the sanitizer's quarantine).
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd "$asan" && ctest --output-on-failure --parallel "$(nproc)" --timeout 900 -LE no-asan)
fi
