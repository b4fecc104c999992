#!/usr/bin/env bash
# The app as a user meets it, measured: runs `nocterra --tour` on a virtual display with two
# cameras, a 1080p 30 fps clip played like a camera (the size the goals are set for) and the
# synthetic night scene (whose night vision films at its 4K preset), and reports what the tour measured against the goals:
#   pictures the live view got and frames the window drew per second while each capture ran
#   (goal: at least 29 of the camera's 30), the longest event-loop pause during a mode switch
#   (goal: under 50 ms) and the time from start to the first live picture (goal: under 1 s).
# Usage: bench/measure-app.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-3}
app="$build/src/app/nocterra"
[ -x "$app" ] || { echo "measure-app: no $app; build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clip="$work/clip1080.mp4"
ffmpeg -loglevel error -f lavfi -i testsrc2=size=1920x1080:rate=30 -t 20 -pix_fmt yuv420p \
  -c:v libx264 -preset ultrafast "$clip"
for camera in clip synthetic; do
  if [ "$camera" = clip ]; then source=(--input "$clip"); else source=(--synthetic); fi
  for run in $(seq 1 "$runs"); do
    # A home of its own: the tour's photos go to its Pictures folder, not the user's.
    env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u NOCTERRA_HOME \
      HOME="$work/home-$camera-$run" xvfb-run -a -s "-screen 0 1280x1024x24" "$app" "${source[@]}" --tour "$work/tour-$camera-$run" \
      >/dev/null 2>"$work/log" || { echo "measure-app: the tour failed:" >&2; tail -5 "$work/log" >&2; exit 1; }
  done
  echo "camera: $camera ($runs runs)"
  # One line per measurement: its name, every run's value and the goal.
  cat "$work"/tour-$camera-*/tour-stats.txt | awk '
    function goal(name) {
      if (name ~ /live-pictures|window-frames/) return ">= 29 per-s"
      if (name ~ /mode-switch/) return "< 50 ms"
      if (name ~ /first-live-picture/) return "< 1000 ms"
      return ""
    }
    { if (!($1 in values)) names[n++] = $1; values[$1] = values[$1] " " $2; unit[$1] = $3 }
    END {
      printf "  %-28s %-26s %s\n", "measurement", "runs", "goal"
      for (i = 0; i < n; i++)
        printf "  %-28s %-26s %s\n", names[i], values[names[i]] " " unit[names[i]], goal(names[i])
    }'
done
