#!/usr/bin/env bash
# run_fuzzer.sh FUZZER SEEDS WORK
# Runs one fuzz target for FUZZ_SECONDS seconds (60 unless set), starting
# from the committed seed inputs in SEEDS, which it never writes. New inputs
# go to WORK/corpus, the input of a failure to WORK/artifacts; run the target
# on that file alone to see its report.
set -eu
fuzzer=$1 seeds=$2 work=$3
mkdir -p "$work/corpus" "$work/artifacts"
# The modules print on both standard streams; libFuzzer and the sanitizers
# keep a stream of their own for their reports (-close_fd_mask).
exec "$fuzzer" -max_total_time="${FUZZ_SECONDS:-60}" -close_fd_mask=3 -timeout=20 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds"
