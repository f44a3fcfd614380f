#!/usr/bin/env bash
# Bounded fuzz run of the score views' "/song/pu" answer reading: the page
# URLs and the stored compact text. Starts from the small seed corpus, copied
# so the run never writes into the repository.
set -euo pipefail
cd "$(dirname "$0")/../.."

./.ci/fuzz-build.sh StaffPagesFuzz

corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp fuzz/corpus/StaffPages/* "$corpus"/

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
./build-fuzz/fuzz/StaffPagesFuzz -max_total_time="${FUZZ_SECONDS:-60}" -max_len=8192 \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus"
