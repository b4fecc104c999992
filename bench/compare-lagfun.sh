#!/usr/bin/env bash
# Long exposure of a 10 s H.264 clip (1080p, or 2160p = 4K): ffmpeg's lagfun filter and ffmpeg
# decoding alone against our command-line long exposure (photo only, PNG), plain and with a fade
# (--fade 0.05 against lagfun's decay=0.95: both keep 95 % of the old light each frame). Each
# command runs RUNS times (default 5), taking turns so that a busy moment of the machine hits them
# alike; the best wall-clock time of each counts, with the CPU time (user + system) of that run.
# Prints seconds and frames/s of each and the ratios the performance budget is about.
# Usage: bench/compare-lagfun.sh BUILD_DIR [RUNS] [1080p|2160p]
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
  echo "usage: $0 BUILD_DIR [RUNS] [1080p|2160p]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
runs=${2:-5}
size=${3:-1080p}
case "$size" in
  1080p) width=1920 height=1080 scale=1 ;;
  2160p) width=3840 height=2160 scale=2 ;;
  *) echo "$0: the size is 1080p or 2160p, not $size" >&2; exit 2 ;;
esac
# NOCTERRA_CLI: another nocterra-cli to time (an older build, say) instead of this build's.
cli=${NOCTERRA_CLI:-$build/tools/nocterra-cli}
data="$build/bench-data"
clip="$data/lights-${size}30.mp4"
mkdir -p "$data"

# A dim moving scene (test pattern, luma and chroma turned down) with two bright lights on
# curved paths, made once; at 2160p everything is twice as large.
if [ ! -s "$clip" ]; then
  echo "making $clip" >&2
  s=$scale
  scene="testsrc2=s=${width}x${height}:r=30:d=10,lutyuv=y=val/5:u=(val+256)/3:v=(val+256)/3[scene]"
  white="color=c=white:s=$((40 * s))x$((40 * s)):r=30[white]"
  lights="$white;color=c=yellow:s=$((24 * s))x$((24 * s)):r=30[yellow]"
  path1="x='$((940 * s))+$((700 * s))*sin(t)':y='$((520 * s))+$((400 * s))*cos(1.3*t)'"
  path2="x='$((900 * s))+$((500 * s))*cos(2*t)':y='$((500 * s))+$((300 * s))*sin(0.7*t)'"
  ffmpeg -v error -y -f lavfi \
    -i "$scene;$lights;[scene][white]overlay=$path1:shortest=1[lit];[lit][yellow]overlay=$path2:shortest=1" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p "$clip.tmp.mp4"
  mv "$clip.tmp.mp4" "$clip"
fi
frames=$(ffprobe -v error -count_frames -select_streams v:0 \
  -show_entries stream=nb_read_frames -of csv=p=0 "$clip")
home=$(mktemp -d)
photo="$home/photo.png"
trap 'rm -rf "$home"' EXIT
export NOCTERRA_HOME="$home"

source "$(dirname "$0")/timing.sh"

declare -A best best_cpu
names=(lagfun decode ours fade)
# An older build without --fade is timed without it.
if ! "$cli" longexp --help | grep -q -- --fade; then
  names=(lagfun decode ours)
fi
run_one() {
  case "$1" in
    lagfun) time_run ffmpeg -v error -nostdin -i "$clip" -vf lagfun=decay=0.95 -f null - ;;
    # Decoding alone bounds both: neither can run faster than the H.264 decoder.
    decode) time_run ffmpeg -v error -nostdin -i "$clip" -f null - ;;
    ours) time_run "$cli" longexp --input "$clip" -o "$photo" ;;
    fade) time_run "$cli" longexp --input "$clip" --fade 0.05 -o "$photo" ;;
  esac
  keep_best "$1"
}
for ((i = 0; i < runs; i++)); do
  for name in "${names[@]}"; do run_one "$name"; done
done

rate() { awk -v n="$frames" -v s="$1" 'BEGIN { printf "%.1f", n / s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "clip: $clip ($frames frames, ${width}x${height}), best of $runs runs each," \
  "load $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-26s %6s s  %6s frames/s  cpu %s s\n" \
  "ffmpeg lagfun decay=0.95:" "${best[lagfun]}" "$(rate "${best[lagfun]}")" "${best_cpu[lagfun]}" \
  "ffmpeg decode only:" "${best[decode]}" "$(rate "${best[decode]}")" "${best_cpu[decode]}" \
  "nocterra-cli longexp:" "${best[ours]}" "$(rate "${best[ours]}")" "${best_cpu[ours]}"
if [ -n "${best[fade]:-}" ]; then
  printf "%-26s %6s s  %6s frames/s  cpu %s s\n" \
    "longexp --fade 0.05:" "${best[fade]}" "$(rate "${best[fade]}")" "${best_cpu[fade]}"
fi
echo "nocterra-cli / decode only time: $(ratio "${best[ours]}" "${best[decode]}") (budget: at most 1.25)"
echo "lagfun / nocterra-cli time:      $(ratio "${best[lagfun]}" "${best[ours]}") (budget: at least 2)"
if [ -n "${best[fade]:-}" ]; then
  echo "--fade / decode only time:       $(ratio "${best[fade]}" "${best[decode]}")"
  echo "lagfun / --fade time:            $(ratio "${best[lagfun]}" "${best[fade]}")"
fi
