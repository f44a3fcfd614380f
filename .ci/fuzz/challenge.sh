#!/usr/bin/env bash
# Bounded fuzz run of the challenge client's answer handlers: every kind of
# answer gets the same arbitrary body. Starts from the small seed corpus,
# copied so the run never writes into the repository.
set -euo pipefail
cd "$(dirname "$0")/../.."

./.ci/fuzz-build.sh ChallengeAnswersFuzz

corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp fuzz/corpus/ChallengeAnswers/* "$corpus"/
# Inputs may be long enough to nest deeper than a stack could follow; one
# seed starts there.
head -c 100000 /dev/zero | tr '\0' '[' > "$corpus/deep"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
./build-fuzz/fuzz/ChallengeAnswersFuzz -max_total_time="${FUZZ_SECONDS:-90}" -max_len=262144 \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -dict=fuzz/ChallengeAnswers.dict "$corpus"
