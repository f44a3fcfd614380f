#!/usr/bin/env bash
# Bounded fuzz run of the MusicXML reader (about two minutes), seeded with
# the MusicXML fixtures. The corpus and any crash files go to a temporary
# folder, never into the repository.
set -euo pipefail
cd "$(dirname "$0")/../.."

.ci/fuzz-build.sh MusicXMLFuzz

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
cp tests/fixtures/musicxml/*.xml "$work/corpus/"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
build-fuzz/fuzz/MusicXMLFuzz "$work/corpus" \
  -dict=fuzz/MusicXMLFuzz.dict \
  -max_total_time="${FUZZ_SECONDS:-120}" \
  -max_len=32768 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$work/artifacts/" -print_final_stats=1
