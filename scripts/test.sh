#!/usr/bin/env bash
# Builds everything and runs every test twice: the normal build with warnings
# as errors, then the AddressSanitizer + UndefinedBehaviorSanitizer build (its
# own folder).  Prints CTest's summary of each; fails at the first failure.
#   JOBS=n        parallel compile and test jobs (default: all processors)
#   KV_SANITIZE=0 skip the sanitizer pass
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

JOBS=${JOBS:-$(nproc)}
BUILD_DIR=${BUILD_DIR:-build}
SAN_BUILD_DIR=${SAN_BUILD_DIR:-build-sanitize}
# ccache keys on paths relative to this, and not on the build folder's own
# path, so another checkout reuses the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$PWD")}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

echo "== normal build (warnings as errors)"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_WERROR=ON >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
(cd "$BUILD_DIR" && ctest -j "$JOBS" --output-on-failure --timeout 300)

if [ "${KV_SANITIZE:-1}" != 0 ]; then
  echo "== sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer)"
  cmake -S . -B "$SAN_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" \
    -DKV_SANITIZE=ON -DKV_WERROR=ON -DKV_BUILD_BENCH=OFF >/dev/null
  cmake --build "$SAN_BUILD_DIR" -j "$JOBS"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  export LSAN_OPTIONS="suppressions=$PWD/cmake/lsan.supp:print_suppressions=0"
  (cd "$SAN_BUILD_DIR" && ctest -j "$JOBS" --output-on-failure --timeout 600)
fi
