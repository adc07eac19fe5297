#!/usr/bin/env bash
# Builds the program and starts it; arguments go to kvarnel.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
exec "${BUILD_DIR:-build}/kvarnel" "$@"
