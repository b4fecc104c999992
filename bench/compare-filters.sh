#!/usr/bin/env bash
# The camera's green square chain against ffmpeg's equivalent filter graph, on the same raw
# 1920×1080 B, G, R, A frames, two threads each. Usage: compare-filters.sh BUILD_DIR
#
# Our chain: green monochrome tint, gamma 1.2, sharpen 0.5, zoom 1.5, saturation 1.3,
# exposure 0.7 stops, the left 1080 x 1080 as the square (filters_bench, GreenSquareOnRawFile).
# ffmpeg: colorchannelmixer (the green tint), eq (gamma), unsharp (3×3, amount 2 = 4 × 0.5),
# crop and bilinear scale (the zoom), eq (saturation), lutyuv (exposure on luma, ×2^0.7), crop
# (the square). Its filters work in Y, U, V: it converts once after the tint, at its own cost.
# Prints frames per second of each and how many times faster ours is.
set -euo pipefail
build=${1:-build}
frames=${FRAMES:-60}
passes=3
size=1920x1080
bench="$build/bench/filters_bench"
[ -x "$bench" ] || { echo "cannot find $bench: build the benchmarks first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
raw="$work/frames.bgra"
# Moving test pattern with grain, so no frame is flat.
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=$size:rate=30,noise=alls=24:allf=t" \
    -frames:v "$frames" -pix_fmt bgra -f rawvideo "$raw"

graph="colorchannelmixer=rr=0:rg=0:rb=0:gr=0.2125:gg=0.7154:gb=0.0721:br=0:bg=0:bb=0"
graph+=",eq=gamma=1.2,unsharp=3:3:2.0:3:3:2.0"
graph+=",crop=iw/1.5:ih/1.5,scale=1920:1080:flags=bilinear"
graph+=",eq=saturation=1.3,lutyuv=y=val*1.6245,crop=1080:1080:0:0"
# -benchmark prints "bench: utime=… stime=… rtime=…s"; rtime is wall-clock time.
ffmpeg_seconds=$(ffmpeg -nostdin -hide_banner -benchmark -threads 2 -filter_threads 2 \
    -stream_loop $((passes - 1)) -f rawvideo -pix_fmt bgra -s "$size" -i "$raw" \
    -vf "$graph" -f null - 2>&1 | sed -n 's/.*rtime=\([0-9.]*\)s.*/\1/p')
ffmpeg_fps=$(awk -v n=$((frames * passes)) -v t="$ffmpeg_seconds" 'BEGIN { printf "%.1f", n / t }')

ours_fps=$(NOCTERRA_RAW_FRAMES="$raw" NOCTERRA_RAW_SIZE="$size" NOCTERRA_RAW_THREADS=2 \
    "$bench" --benchmark_filter=GreenSquareOnRawFile --benchmark_format=json 2>/dev/null |
    sed -n 's/.*"fps": *\([0-9.e+]*\).*/\1/p' | head -1)
ours_fps=$(awk -v f="$ours_fps" 'BEGIN { printf "%.1f", f }')

echo "green square chain, $size, $frames frames × $passes, 2 threads"
echo "  ffmpeg filter graph: $ffmpeg_fps frames/s"
echo "  our chain:           $ours_fps frames/s"
awk -v o="$ours_fps" -v f="$ffmpeg_fps" 'BEGIN { printf "  ours is %.2f× as fast\n", o / f }'
