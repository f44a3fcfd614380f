#!/usr/bin/env bash
# Bounded fuzz run of the homes' readers of the host's configuration texts
# (tips, ads, first-run guide). Starts from a small seed corpus, copied so the
# run never writes into the repository.
set -euo pipefail
cd "$(dirname "$0")/../.."

./.ci/fuzz-build.sh HomeConfigFuzz

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
cp fuzz/corpus/HomeConfig/* "$work/corpus/"
# Inputs may be long enough to nest deeper than a stack could follow; one
# seed starts there.
{ printf '{"home":'; head -c 100000 /dev/zero | tr '\0' '['; } > "$work/corpus/deep"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
build-fuzz/fuzz/HomeConfigFuzz "$work/corpus" -dict=fuzz/HomeConfig.dict \
  -max_total_time="${FUZZ_SECONDS:-30}" -max_len=262144 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$work/artifacts/" -print_final_stats=1
