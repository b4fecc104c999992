#!/usr/bin/env bash
# The live view's CPU against a bare GStreamer pipeline showing the same clip in the same window.
# One virtual display (1280x1024) serves every run, one at a time:
#   - the bare pipeline: filesrc ! decodebin ! videoconvert ! videoscale ! ximagesink, in a
#     window of the app's window's size, the clip fitted whole into it with black bars, as the
#     app's live area shows it;
#   - the app idle on the camera screen filming the clip (--input) in the long exposure, where
#     it opens, not capturing;
#   - the app idle in the night-vision photo mode (two Left keys from the long exposure).
# Each one's CPU is utime + stime of its process (every thread) from /proc/PID/stat over
# SECONDS seconds after a warm-up, in cores; the X server's share is shown beside it. The budget
# is at most 1.5 times the bare pipeline's cores.
# Usage: bench/compare-live-view.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build=${1:-build}
seconds=${2:-10}
warmup=4
app="$build/src/app/nocterra"
[ -x "$app" ] || { echo "compare-live-view: no $app; build first" >&2; exit 1; }
for tool in Xvfb gst-launch-1.0 ffmpeg xdotool; do
  command -v "$tool" >/dev/null || { echo "compare-live-view: $tool is missing" >&2; exit 1; }
done
gst-inspect-1.0 ximagesink >/dev/null 2>&1 ||
  { echo "compare-live-view: no ximagesink (gstreamer1.0-x)" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

clip="$work/clip1080.mp4"
ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=1920x1080:rate=30 -t 40 \
  -pix_fmt yuv420p -c:v libx264 -preset ultrafast "$clip"

# A display of our own: the first free number from 90 on.
display=90
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
  display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xserver=$!
pids+=("$xserver")
export DISPLAY=":$display"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

ticks=$(getconf CLK_TCK)
# utime + stime of a process, in clock ticks (the fields after the command's parenthesis).
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
# Cores a process and the X server used over `seconds`: "PROCESS XSERVER".
measure() {
  local pid=$1 a0 x0 a1 x1
  a0=$(cpu_ticks "$pid"); x0=$(cpu_ticks "$xserver")
  sleep "$seconds"
  kill -0 "$pid" 2>/dev/null || { echo "compare-live-view: process $pid ended early" >&2; exit 1; }
  a1=$(cpu_ticks "$pid"); x1=$(cpu_ticks "$xserver")
  awk -v a=$((a1 - a0)) -v x=$((x1 - x0)) -v t="$ticks" -v s="$seconds" \
    'BEGIN { printf "%.3f %.3f\n", a / t / s, x / t / s }'
}
stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

start_app() {
  env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u NOCTERRA_HOME \
    HOME="$work/home-$1" QT_QPA_PLATFORM=xcb "$app" --input "$clip" >"$work/app-$1.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
  window=$(xdotool search --sync --onlyvisible --pid "$app_pid" 2>/dev/null | head -1)
}

# The app in the long exposure, idle; its window's size gives the live area's.
start_app longexp
sleep "$warmup"
read -r longexp longexp_x < <(measure "$app_pid")
read -r width height < <(xdotool getwindowgeometry --shell "$window" |
  awk -F= '/^WIDTH/ { w = $2 } /^HEIGHT/ { h = $2 } END { print w, h }')
stop "$app_pid"

# The night-vision photo mode, idle: two modes to the left of the long exposure.
start_app photo
sleep "$warmup"
xdotool windowfocus --sync "$window"
for _ in 1 2; do xdotool key Left; sleep 0.8; done
sleep "$warmup"
read -r photo photo_x < <(measure "$app_pid")
stop "$app_pid"

# The live area is the app's whole window here (its portrait column fills it): the bare
# pipeline's window has the same size, the clip fitted whole into it with bars.
gst-launch-1.0 -q filesrc location="$clip" ! decodebin ! videoconvert ! \
  videoscale add-borders=true ! "video/x-raw,width=$width,height=$height,pixel-aspect-ratio=1/1" ! \
  ximagesink >"$work/gst.log" 2>&1 &
gst=$!
pids+=("$gst")
sleep "$warmup"
read -r bare bare_x < <(measure "$gst")
stop "$gst"

echo "live view CPU: 1920x1080 30 fps clip, in a ${width}x${height} window"
echo "  ${seconds} s after a ${warmup} s warm-up; budget: at most 1.5x the bare pipeline"
printf "  %-34s %6s %9s %7s\n" "" "cores" "X server" "ratio"
printf "  %-34s %6.3f %9.3f\n" "bare GStreamer pipeline" "$bare" "$bare_x"
for row in "long exposure, idle:$longexp:$longexp_x" "night-vision photo, idle:$photo:$photo_x"; do
  IFS=: read -r name cores xcores <<<"$row"
  awk -v n="$name" -v c="$cores" -v x="$xcores" -v b="$bare" 'BEGIN {
    r = b > 0 ? c / b : 0
    verdict = r <= 1.5 ? "within budget" : "over budget"
    printf "  %-34s %6.3f %9.3f %6.2fx %s\n", "app, " n, c, x, r, verdict }'
done
