#!/usr/bin/env bash
# Builds the program alone (not the tests nor the benchmarks) and starts it;
# arguments go to kvarnel.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh kvarnel
exec "${BUILD_DIR:-build}/kvarnel" "$@"
