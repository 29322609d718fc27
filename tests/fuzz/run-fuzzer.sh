#!/usr/bin/env bash
# Fuzzes one target for a bounded time, starting from its committed seeds,
# which stay untouched: what the fuzzer finds goes to a scratch folder.
# Fails on a crash, leak, sanitizer report or mismatch, printing the input.
# Appends "target: executions, seconds, corpus size" to the summary file.
#
# usage: run-fuzzer.sh TARGET SEED_FOLDER SECONDS MAX_LEN SUMMARY_FILE
set -euo pipefail
target=$1 seeds=$2 seconds=$3 max_len=$4 summary=$5
name=$(basename "$target")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/corpus" "$scratch/artifacts"

status=0
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
  "$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=30 -rss_limit_mb=4096 \
  -print_final_stats=1 -artifact_prefix="$scratch/artifacts/" "$scratch/corpus" "$seeds" \
  >"$scratch/log" 2>&1 || status=$?

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/log" | tail -n 1)
inputs=$(find "$scratch/corpus" -type f | wc -l)
if [ "$status" -ne 0 ]; then
  grep -v '^#[0-9]' "$scratch/log" | tail -n 80
  for artifact in "$scratch"/artifacts/*; do
    [ -e "$artifact" ] || continue
    echo "failing input $(basename "$artifact") (hex):"
    od -An -tx1 -v "$artifact" | head -n 64
  done
  echo "$name: FAILED with status $status after ${executions:-?} executions" | tee -a "$summary"
  exit 1
fi
echo "$name: ${executions:-?} executions in $seconds s, $inputs new inputs" | tee -a "$summary"
