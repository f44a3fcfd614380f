#!/usr/bin/env bash
# Bounded run of the picture decoder fuzzer, seeded with the picture fixtures.
set -euo pipefail
cd "$(dirname "$0")/../.."
.ci/fuzz-build.sh ImageDecoderFuzz
corpus=build-fuzz/corpus/ImageDecoderFuzz
mkdir -p "$corpus"
cp tests/fixtures/images/* "$corpus"/
# A picture of the largest accepted size decodes into buffers of a few hundred
# MB. A small quarantine frees such buffers at once instead of letting freed
# ones pile up past the memory limit, and the limit leaves room for one
# legitimate decode of that size.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=64}"
build-fuzz/fuzz/ImageDecoderFuzz "$corpus" -max_total_time="${FUZZ_SECONDS:-60}" -rss_limit_mb=3072 -max_len=65536
