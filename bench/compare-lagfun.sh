#!/usr/bin/env bash
# Long exposure of a 10 s 1080p H.264 clip: ffmpeg's lagfun filter against our command-line
# long exposure (photo only). Prints wall-clock seconds and frames/s of each and their ratio.
# Usage: bench/compare-lagfun.sh BUILD_DIR
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
cli="$build/tools/nocterra-cli"
data="$build/bench-data"
clip="$data/lights-1080p30.mp4"
mkdir -p "$data"

# A dim moving scene (test pattern, luma and chroma turned down) with two bright lights on
# curved paths, made once.
if [ ! -s "$clip" ]; then
  echo "making $clip" >&2
  scene="testsrc2=s=1920x1080:r=30:d=10,lutyuv=y=val/5:u=(val+256)/3:v=(val+256)/3[scene]"
  lights="color=c=white:s=40x40:r=30[white];color=c=yellow:s=24x24:r=30[yellow]"
  path1="x='940+700*sin(t)':y='520+400*cos(1.3*t)'"
  path2="x='900+500*cos(2*t)':y='500+300*sin(0.7*t)'"
  ffmpeg -v error -y -f lavfi \
    -i "$scene;$lights;[scene][white]overlay=$path1:shortest=1[lit];[lit][yellow]overlay=$path2:shortest=1" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p "$clip.tmp.mp4"
  mv "$clip.tmp.mp4" "$clip"
fi
frames=$(ffprobe -v error -count_frames -select_streams v:0 \
  -show_entries stream=nb_read_frames -of csv=p=0 "$clip")

# Runs a command, discarding its output; sets `seconds` to its wall-clock time and `failure` to
# its last line of error output when it fails.
time_run() {
  local log start end
  log=$(mktemp)
  start=$(date +%s.%N)
  if "$@" >/dev/null 2>"$log"; then
    failure=""
  else
    failure="exit $?: $(tail -n 1 "$log")"
  fi
  end=$(date +%s.%N)
  rm -f "$log"
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
}

rate() { awk -v n="$frames" -v s="$1" 'BEGIN { printf "%.1f", n / s }'; }

echo "clip: $clip ($frames frames, 1920x1080)"

time_run ffmpeg -v error -nostdin -i "$clip" -vf lagfun -f null -
if [ -n "$failure" ]; then
  echo "ffmpeg lagfun: failed ($failure)"
  exit 1
fi
lagfun_rate=$(rate "$seconds")
echo "ffmpeg lagfun:         $seconds s  $lagfun_rate frames/s"

# Decoding alone bounds both: neither can run faster than the H.264 decoder.
time_run ffmpeg -v error -nostdin -i "$clip" -f null -
echo "ffmpeg decode only:    $seconds s  $(rate "$seconds") frames/s"

photo=$(mktemp --suffix=.png)
time_run "$cli" longexp --input "$clip" -o "$photo"
rm -f "$photo"
if [ -n "$failure" ]; then
  echo "nocterra-cli longexp:  failed ($failure)"
  exit 0
fi
ours_rate=$(rate "$seconds")
echo "nocterra-cli longexp:  $seconds s  $ours_rate frames/s"
awk -v a="$ours_rate" -v b="$lagfun_rate" \
  'BEGIN { printf "nocterra-cli / lagfun: %.2f\n", a / b }'
