#!/usr/bin/env bash
# Installs what the build needs, builds, and runs the whole test suite.
#   BUILD_DIR   build folder (default: build)
#   SANITIZE=1  AddressSanitizer + UndefinedBehaviorSanitizer build
#   WERROR=1    warnings are errors
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

BUILD_DIR="${BUILD_DIR:-build}"
args=(-DTANVEL_BUILD_TESTS=ON)
[ "${SANITIZE:-0}" = "1" ] && args+=(-DTANVEL_SANITIZE=ON -DTANVEL_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
[ "${WERROR:-0}" = "1" ] && args+=(-DTANVEL_WERROR=ON)

cmake -S . -B "$BUILD_DIR" "${args[@]}"
cmake --build "$BUILD_DIR" -j"$(nproc)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" --timeout 600
