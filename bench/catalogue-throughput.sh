#!/usr/bin/env bash
# Processor time per hour of audio over a generated catalogue: skyfold-render --batch beside
# ffmpeg's surround upmixer (7.1, run through xargs -P at the same parallelism), both writing
# 16-bit WAV, at -j 1 and on every core.
#
# The catalogue is 120 files, 10 s to 5 min (3 hours at SKYFOLD_BENCH_SCALE=1), at 44.1, 48 and
# 96 kHz, in WAV, FLAC and AIFF, a quarter of them mono. A full-scale run writes about 15 GB per
# tool and pass (each pass's output is deleted before the next); SKYFOLD_BENCH_SCALE=0.25 renders
# the same mix of files at a quarter of each length.
#
# Usage: bench/catalogue-throughput.sh SKYFOLD_RENDER [BASELINE_RENDER]   (needs ffmpeg and GNU
# time). A second skyfold-render, such as a build of the previous release, is measured the same
# way beside the first.
# The files go to SKYFOLD_BENCH_DIR (default: a folder beside the build, on disk), so the writes
# are real ones, as a user's are.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/programme.sh"

render=$1
baseline=${2:-}
cores=$(nproc)
scale=${SKYFOLD_BENCH_SCALE:-1}
files=120
work=$(mktemp -d "${SKYFOLD_BENCH_DIR:-$(dirname "$render")}/skyfold-catalogue.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One row per file in a cycle of twelve: seconds at scale 1, rate, container, channels. The
# lengths average 90 s, so 120 files hold 3 hours.
lengths=(10 20 30 45 60 75 90 105 120 150 175 300)
rates=(44100 48000 96000)
formats=(wav flac aiff)

echo "generating $files files in $work (scale $scale)"
mkdir -p "$work/in"
total_seconds=0
for i in $(seq 0 $((files - 1))); do
    seconds=$(awk -v s="${lengths[$((i % 12))]}" -v k="$scale" 'BEGIN { printf "%.2f", s * k }')
    rate=${rates[$((i % 3))]}
    format=${formats[$(((i / 3) % 3))]}
    channels=$([ $((i % 4)) -eq 3 ] && echo 1 || echo 2)
    printf -v name '%03d-%s-%dch.%s' "$i" "$rate" "$channels" "$format"
    programme "$seconds" "$work/in/$name" "$rate" "$channels" &
    # A few generators at a time.
    [ $(((i + 1) % cores)) -eq 0 ] && wait
    total_seconds=$(awk -v a="$total_seconds" -v b="$seconds" 'BEGIN { print a + b }')
done
wait
hours=$(awk -v s="$total_seconds" 'BEGIN { printf "%.4f", s / 3600 }')
awk -v s="$total_seconds" -v b="$(du -sk "$work/in" | cut -f1)" \
    'BEGIN { printf "  %.0f s of audio (%.2f hours), %.0f MB of input\n", s, s / 3600, b / 1024 }'

# Wall and processor seconds (user + system of the command and every child) of a command, into
# the variables wall and cpu. A failed command stops the bench.
measure() {
    local start end
    start=$(date +%s.%N)
    /usr/bin/time -f '%U %S' -o "$work/cpu" "$@" >/dev/null
    end=$(date +%s.%N)
    wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    cpu=$(tail -n 1 "$work/cpu" | awk '{ printf "%.3f", $1 + $2 }')
}

# ffmpeg over the folder, JOBS files at a time: its surround filter writes 7.1.
ffmpeg_batch() {
    find "$work/in" -type f -print0 | sort -z | xargs -0 -n 1 -P "$1" sh -c \
        'ffmpeg -v error -y -i "$1" -af surround=chl_out=7.1 -c:a pcm_s16le "$0/${1##*/}.wav"' \
        "$work/out"
}
export work
export -f ffmpeg_batch

echo "per hour of audio: wall seconds, processor seconds (all threads and children)"
row() {
    awk -v j="$1" -v name="$2" -v h="$hours" -v w="$3" -v c="$4" -v pw="${5:-}" -v pc="${6:-}" 'BEGIN {
        printf "  -j %-3d %-16s %6.1f s wall, %6.1f s processor", j, name, w / h, c / h
        if (pc != "") printf "   %.2fx ffmpeg per processor-hour, %.2fx its wall speed", pc / c, pw / w
        printf "\n" }'
}
for jobs in $(printf '%s\n' 1 "$cores" | sort -nu); do
    mkdir -p "$work/out"
    measure bash -c 'ffmpeg_batch "$1"' _ "$jobs"
    peer_wall=$wall peer_cpu=$cpu
    rm -rf "$work/out"
    for tool in "$render" ${baseline:+"$baseline"}; do
        measure "$tool" --batch "$work/in" -o "$work/out" -j "$jobs" --bits 16 -q
        rm -rf "$work/out"
        row "$jobs" "$([ "$tool" = "$render" ] && echo skyfold-render || echo baseline)" \
            "$wall" "$cpu" "$peer_wall" "$peer_cpu"
    done
    row "$jobs" ffmpeg "$peer_wall" "$peer_cpu"
done
uptime | sed 's/^/  machine load after the runs:/'
