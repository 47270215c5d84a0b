#!/usr/bin/env bash
# Renders a catalogue over a Slurm job array: each task of the array renders its own shard of
# the manifest, so the tasks share the work with no coordinator of their own.
#
# Usage: sbatch --array=1-N [sbatch options] scripts/slurm-batch.sh MANIFEST [OPTION...]
#
# MANIFEST lists one render per line (see skyfold-render --help); relative paths in it are taken
# from its own folder, so every node must see it and the files at the same paths. OPTIONs go to
# skyfold-render for every file (--bed 5.1, --preset NAME, --set ID=TEXT, --force...). Task K of
# an array of N renders shard K/N with one render per CPU Slurm gave it, skipping files whose
# outputs are complete and whose record shows they were made from the same input and settings,
# and writes the shard's QC summary to skyfold-batch-K-of-N.csv and .json in
# $SKYFOLD_SUMMARY_DIR (default: the folder the job was submitted from). Re-submitting the same
# array after a failure renders only what is missing or changed, and the summaries keep the QC
# of the files skipped. One summary of the whole catalogue:
#   skyfold-render --merge-summaries skyfold-batch-*-of-N.csv -o catalogue.csv
#
# skyfold-render is $SKYFOLD_RENDER when set, otherwise the one on PATH.
#SBATCH --job-name=skyfold-batch
#SBATCH --cpus-per-task=8
#SBATCH --output=skyfold-batch-%A_%a.log
set -euo pipefail

fail() {
    echo "slurm-batch.sh: $*" >&2
    exit 2
}

[ $# -ge 1 ] || fail "usage: sbatch --array=1-N slurm-batch.sh MANIFEST [OPTION...]"
manifest=$1
shift

[ -n "${SLURM_ARRAY_TASK_ID:-}" ] || fail "not a task of a job array (submit with sbatch --array=1-N)"
[ -n "${SLURM_ARRAY_TASK_COUNT:-}" ] || fail "SLURM_ARRAY_TASK_COUNT is not set"
# An array such as 0-30:3 numbers its tasks from its first index in steps; shards count from 1.
first=${SLURM_ARRAY_TASK_MIN:-1}
step=${SLURM_ARRAY_TASK_STEP:-1}
offset=$((SLURM_ARRAY_TASK_ID - first))
[ $((offset % step)) -eq 0 ] || fail "task $SLURM_ARRAY_TASK_ID is not on the array's steps"
shard=$((offset / step + 1))
count=$SLURM_ARRAY_TASK_COUNT
if [ "$shard" -lt 1 ] || [ "$shard" -gt "$count" ]; then
    fail "task $SLURM_ARRAY_TASK_ID is not one of $count tasks from $first in steps of $step (use a plain range: --array=1-N)"
fi

render=${SKYFOLD_RENDER:-$(command -v skyfold-render || true)}
if [ -z "$render" ] || [ ! -x "$render" ]; then
    fail "skyfold-render not found: set SKYFOLD_RENDER or put it on PATH"
fi
summaries=${SKYFOLD_SUMMARY_DIR:-${SLURM_SUBMIT_DIR:-$PWD}}
name="$summaries/skyfold-batch-$shard-of-$count"

exec "$render" --manifest "$manifest" --shard "$shard/$count" -j "${SLURM_CPUS_PER_TASK:-$(nproc)}" \
    --summary-csv "$name.csv" --summary-json "$name.json" "$@"
