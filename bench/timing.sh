# Timing pieces shared by the compare-*.sh scripts; sourced, not run.

# Runs a command once, discarding its output; sets `seconds` (wall clock) and `cpu` (user +
# system), and `failure` to its last line of error output when it fails.
time_run() {
  local log times
  log=$(mktemp)
  times=$(mktemp)
  if /usr/bin/time -f "%e %U %S" -o "$times" "$@" >/dev/null 2>"$log"; then
    failure=""
  else
    failure="exit $?: $(tail -n 1 "$log")"
  fi
  read -r seconds user system <"$times"
  cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
  rm -f "$log" "$times"
}

# After a time_run of the run called NAME: stops the script when it failed, else keeps its time
# in best[NAME] (and its CPU time in best_cpu[NAME]) when it is the fastest yet. The caller
# declares `declare -A best best_cpu`.
keep_best() {
  if [ -n "$failure" ]; then
    echo "$1: failed ($failure)" >&2
    exit 1
  fi
  if [ -z "${best[$1]:-}" ] || awk -v a="$seconds" -v b="${best[$1]}" 'BEGIN { exit !(a < b) }'; then
    best[$1]=$seconds
    best_cpu[$1]=$cpu
  fi
}
