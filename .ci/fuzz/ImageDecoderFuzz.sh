#!/usr/bin/env bash
# Bounded run of the picture decoder fuzzer, seeded with the picture fixtures.
set -euo pipefail
cd "$(dirname "$0")/../.."
.ci/fuzz-build.sh ImageDecoderFuzz
corpus=build-fuzz/corpus/ImageDecoderFuzz
mkdir -p "$corpus"
cp tests/fixtures/images/* "$corpus"/
build-fuzz/fuzz/ImageDecoderFuzz "$corpus" -max_total_time="${FUZZ_SECONDS:-60}" -rss_limit_mb=2048 -max_len=65536
