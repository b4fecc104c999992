#!/usr/bin/env bash
# The app as a user meets it, measured: runs `nocterra --tour` on a virtual display (the synthetic
# night scene as camera) and reports what the tour measured against the goals:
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
for run in $(seq 1 "$runs"); do
  NOCTERRA_HOME="$work/home$run" xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$app" --synthetic --tour "$work/tour$run" >/dev/null 2>"$work/log$run" ||
    { echo "measure-app: the tour failed:" >&2; tail -5 "$work/log$run" >&2; exit 1; }
done
# One line per measurement: its name, every run's value, the best and the goal.
cat "$work"/tour*/tour-stats.txt | awk -v runs="$runs" '
  function goal(name) {
    if (name ~ /live-pictures|window-frames/) return ">= 29 per-s"
    if (name ~ /mode-switch/) return "< 50 ms"
    if (name ~ /first-live-picture/) return "< 1000 ms"
    return ""
  }
  { values[$1] = values[$1] " " $2; unit[$1] = $3; if (!($1 in order)) { order[$1] = n++; names[n-1] = $1 } }
  END {
    printf "%-28s %-24s %s\n", "measurement", "runs", "goal"
    for (i = 0; i < n; i++) printf "%-28s %-24s %s\n", names[i], values[names[i]] " " unit[names[i]], goal(names[i])
  }'
