#!/usr/bin/env bash
# The renderer beside ffmpeg's surround upmixer (a 7.1 upmix without heights) on the same
# 60-second 48 kHz stereo file, in one run and several rounds; its processor time over all its
# threads; its peak memory on a 10-second and a 10-minute file; and the speed of a batch of 16
# such files at several job counts and of up to three files per core on every core, as speed-up
# over rendering one file. Both tools write 32-bit float WAV.
#
# Usage: bench/render-throughput.sh SKYFOLD_RENDER [ROUNDS]   (needs ffmpeg and GNU time)
#
# The files go to /dev/shm, so the figures are the programs' and not the disk's (a batch writes
# 2.2 GB); set SKYFOLD_BENCH_DIR to a folder on a disk to include it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/programme.sh"

render=$1
rounds=${2:-5}
cores=$(nproc)
batch_files=16
work=$(mktemp -d "${SKYFOLD_BENCH_DIR:-/dev/shm}/skyfold-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "working in $work on $cores cores"

# Wall time of a command in seconds.
elapsed() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

median() {
    tr ' ' '\n' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

peak_mb() {
    /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1 | awk '{ printf "%.1f", $1 / 1024 }'
}

programme 60 "$work/in.wav"

echo "single file, 60 s of 48 kHz stereo (skyfold-render: 7.1.4 bed; ffmpeg: surround=chl_out=7.1)"
ours=() theirs=() ratios=()
for round in $(seq "$rounds"); do
    rm -f "$work/bed.wav" "$work/ffmpeg.wav"
    t_ours=$(elapsed "$render" "$work/in.wav" -o "$work/bed.wav" -q)
    t_theirs=$(elapsed ffmpeg -v error -y -i "$work/in.wav" -af surround=chl_out=7.1 -c:a pcm_f32le "$work/ffmpeg.wav")
    ours+=("$t_ours")
    theirs+=("$t_theirs")
    ratios+=("$(awk -v a="$t_ours" -v b="$t_theirs" 'BEGIN { printf "%.3f", b / a }')")
    awk -v r="$round" -v a="$t_ours" -v b="$t_theirs" \
        'BEGIN { printf "  round %d: skyfold-render %.3f s, ffmpeg %.3f s, %.2fx its speed\n", r, a, b, b / a }'
done
single=$(echo "${ours[*]}" | median)
peer=$(echo "${theirs[*]}" | median)
ratio=$(echo "${ratios[*]}" | median)
awk -v a="$single" -v b="$peer" -v r="$ratio" 'BEGIN {
    printf "  median:  skyfold-render %.3f s (%.0fx real time), ffmpeg %.3f s;\n", a, 60 / a, b
    printf "           skyfold-render at %.2fx the speed of ffmpeg (median of the rounds; target 2x)\n", r }'
rm -f "$work/bed.wav" "$work/ffmpeg.wav"

# A batch on every core is bounded by the processor time each file takes, not by its wall time.
echo "processor time of one render (user + system, all threads)"
cpu=()
for round in $(seq "$rounds"); do
    cpu+=("$(/usr/bin/time -f '%U %S' "$render" "$work/in.wav" -o "$work/bed.wav" -q 2>&1 >/dev/null |
        tail -n 1 | awk '{ printf "%.2f", $1 + $2 }')")
done
# A pipelined render spreads one file over several cores, so a batch on every core can gain at most
# cores x (wall time / processor time of one file) over it.
cpu_median=$(echo "${cpu[*]}" | median)
awk -v c="$cpu_median" -v s="$single" -v n="$cores" 'BEGIN {
    printf "  median %.2f s of processor time for 60 s of audio, %.1fx its wall time:\n", c, c / s
    printf "  a batch on %d cores can gain at most %.1fx over one file\n", n, n * s / c }'
rm -f "$work/bed.wav"

echo "peak memory of one render (16-bit bed)"
programme 10 "$work/short.wav"
programme 600 "$work/long.wav"
short=$(peak_mb "$render" "$work/short.wav" -o "$work/short.714.wav" --bits 16 -q)
long=$(peak_mb "$render" "$work/long.wav" -o "$work/long.714.wav" --bits 16 -q)
echo "  10-second file: $short MB, 10-minute file: $long MB"
rm -f "$work"/short* "$work"/long*

echo "batch of $batch_files files of 60 s, speed-up over one file ($single s)"
mkdir -p "$work/batch"
for i in $(seq -w "$batch_files"); do
    ln "$work/in.wav" "$work/batch/$i.wav"
done
for jobs in $(printf '%s\n' 1 2 4 "$cores" | awk -v c="$cores" '$1 <= c' | sort -nu); do
    rm -rf "$work/out"
    t=$(elapsed "$render" --batch "$work/batch" -o "$work/out" -j "$jobs" -q)
    awk -v j="$jobs" -v t="$t" -v s="$single" -v n="$batch_files" -v c="$cores" 'BEGIN {
        printf "  -j %-3d %7.2f s, %5.1f files a minute, speed-up %.1f", j, t, 60 * n / t, n * s / t
        if (j == c) printf " (target 0.7 x %d cores = %.1f)", c, 0.7 * c
        printf "\n" }'
done

# Sixteen files do not share out evenly over most core counts: with 15 jobs the last file
# renders alone. Up to three files per job (as many as the folder has room for: a bed of 60 s is
# 138 MB) show the batch's steady speed.
rm -rf "$work/batch" "$work/out"
room_kb=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
per_job=$(awk -v r="$room_kb" -v c="$cores" 'BEGIN { n = int(0.8 * r / 140000 / c); print (n > 3 ? 3 : n) }')
if [ "$per_job" -lt 1 ]; then
    echo "no room in $work for a batch of $cores files; steady batch speed not measured"
    exit 0
fi
steady_files=$((per_job * cores))
echo "batch of $steady_files files of 60 s ($per_job per job) at -j $cores"
mkdir -p "$work/batch"
for i in $(seq -w "$steady_files"); do
    ln "$work/in.wav" "$work/batch/$i.wav"
done
t=$(elapsed /usr/bin/time -f '%U %S' -o "$work/batch.cpu" \
    "$render" --batch "$work/batch" -o "$work/out" -j "$cores" -q)
batch_cpu=$(awk '{ printf "%.2f", $1 + $2 }' "$work/batch.cpu")
awk -v t="$t" -v s="$single" -v n="$steady_files" -v c="$cores" -v b="$batch_cpu" -v one="$cpu_median" 'BEGIN {
    printf "  -j %-3d %7.2f s, %5.1f files a minute, speed-up %.1f (target 0.7 x %d cores = %.1f)\n",
        c, t, 60 * n / t, n * s / t, c, 0.7 * c
    # Every core busy, each file costs more processor time than alone (shared caches and memory).
    printf "  processor time per file: %.2f s in the batch, %.2f s alone\n", b / n, one }'
