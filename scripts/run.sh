#!/usr/bin/env bash
# Installs what the build needs, builds, and runs the main program on its
# bundled defaults.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -DTANVEL_BUILD_TESTS=OFF -DTANVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
"$BUILD_DIR/tools/engine_demo" "$@"
