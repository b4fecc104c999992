#!/usr/bin/env bash
# Low-light stack of a 10 s 1080p H.264 clip of a dim, noisy scene: ffmpeg's tmix filter over
# all the clip's frames (its last picture is their mean, the same stack) and ffmpeg decoding
# alone against our command-line stack (plain mean, and aligned). Decoding and our runs take
# RUNS turns each (default 5) so that a busy moment of the machine hits them alike; tmix, which
# adds every frame of its window again for every picture (minutes here), runs TMIX_RUNS times
# (default 1). The best wall-clock time of each counts, with the CPU time (user + system) of that
# run. Prints seconds and frames/s of each and the ratios the performance budget is about.
# Usage: bench/compare-tmix.sh BUILD_DIR [RUNS]
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BUILD_DIR [RUNS]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
runs=${2:-5}
tmix_runs=${TMIX_RUNS:-1}
# NOCTERRA_CLI: another nocterra-cli to time (an older build, say) instead of this build's.
cli=${NOCTERRA_CLI:-$build/tools/nocterra-cli}
data="$build/bench-data"
clip="$data/dim-noisy-1080p30.mp4"
mkdir -p "$data"

# A still, dim scene (test pattern, luma at a quarter) with strong noise that changes every
# frame, made once.
if [ ! -s "$clip" ]; then
  echo "making $clip" >&2
  ffmpeg -v error -y -f lavfi -i "testsrc2=s=1920x1080:r=30:d=10,lutyuv=y=val/4,noise=alls=20:allf=t" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p "$clip.tmp.mp4"
  mv "$clip.tmp.mp4" "$clip"
fi
frames=$(ffprobe -v error -count_frames -select_streams v:0 \
  -show_entries stream=nb_read_frames -of csv=p=0 "$clip")
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export NOCTERRA_HOME="$home"

source "$(dirname "$0")/timing.sh"

declare -A best best_cpu
run_one() {
  case "$1" in
    tmix) time_run ffmpeg -v error -nostdin -i "$clip" -vf "tmix=frames=$frames" -f null - ;;
    # Decoding alone bounds all: none can run faster than the H.264 decoder.
    decode) time_run ffmpeg -v error -nostdin -i "$clip" -f null - ;;
    ours) time_run "$cli" stack --input "$clip" -o "$home/stack.png" ;;
    aligned) time_run "$cli" stack --input "$clip" --align -o "$home/aligned.png" ;;
  esac
  keep_best "$1"
}
for ((i = 0; i < runs; i++)); do
  for name in decode ours aligned; do run_one "$name"; done
done
for ((i = 0; i < tmix_runs; i++)); do run_one tmix; done

rate() { awk -v n="$frames" -v s="$1" 'BEGIN { printf "%.1f", n / s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "clip: $clip ($frames frames, 1920x1080), best of $runs runs ($tmix_runs of tmix), load $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-30s %6s s  %6s frames/s  cpu %s s\n" \
  "ffmpeg tmix=frames=$frames:" "${best[tmix]}" "$(rate "${best[tmix]}")" "${best_cpu[tmix]}" \
  "ffmpeg decode only:" "${best[decode]}" "$(rate "${best[decode]}")" "${best_cpu[decode]}" \
  "nocterra-cli stack:" "${best[ours]}" "$(rate "${best[ours]}")" "${best_cpu[ours]}" \
  "nocterra-cli stack --align:" "${best[aligned]}" "$(rate "${best[aligned]}")" "${best_cpu[aligned]}"
echo "stack / decode only time:         $(ratio "${best[ours]}" "${best[decode]}") (budget: at most 1.5)"
echo "stack --align / decode only time: $(ratio "${best[aligned]}" "${best[decode]}")"
echo "tmix / stack time:                $(ratio "${best[tmix]}" "${best[ours]}")"
