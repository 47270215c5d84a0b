#!/usr/bin/env bash
# skyfold-render's instructions per second of audio, counted by callgrind over a 20-second
# 48 kHz stereo render to a 16-bit 7.1.4 bed: every thread's user-space instructions (the
# kernel's work in the system calls is not counted). Unlike wall or processor time the count
# barely moves with whatever else the machine runs. Printed beside the last release's count.
#
# Usage: bench/render-instructions.sh SKYFOLD_RENDER   (needs valgrind and ffmpeg)
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/programme.sh"

render=$1
seconds=20
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

programme "$seconds" "$work/in.wav"
valgrind --tool=callgrind --callgrind-out-file="$work/profile" \
    "$render" "$work/in.wav" -o "$work/bed.wav" --bits 16 -q >/dev/null 2>&1
release=$(awk '$1 == "Render16" { print $2 }' "$here/release-instructions.txt")
awk -v s="$seconds" -v release="$release" '/^summary:/ { now = $2 / s
    printf "%.1f M instructions per second of audio (release 1.0.0: %.1f M, %+.1f %%)\n",
        now / 1e6, release / 1e6, 100 * (now / release - 1) }' "$work/profile"
