#!/usr/bin/env bash
# What the program costs while it sits idle: runs it for a while headless, then in a window on a private Xvfb
# server, then there with one new image window open (File > New, typed as Ctrl+N), and prints the processor time it
# took as a percentage of one core. Run by hand after a build:
#   bench/idle-cost.sh [seconds, 30 unless given]
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_IDLE="${1:-30}"
PROGRAM="${QUORVEX_BUILD_DIR:-build}/Quorvex.app/Contents/MacOS/Quorvex"
[ -x "$PROGRAM" ] || { echo "idle-cost: build the program first ($PROGRAM is missing)" >&2; exit 1; }
TICKS=$(getconf CLK_TCK)
WORK=$(mktemp -d)
XVFB_PID=""
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# utime + stime of the process, in clock ticks (fields 14 and 15 of /proc/<pid>/stat, after the name).
cpu_ticks() {
  awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

# Starts the program, lets it settle, then measures it over the idle time.
# measure <label> <DISPLAY, empty for none> [keys typed once it has started]
measure() {
  local label="$1"
  mkdir -p "$WORK/home-$label"
  DISPLAY="$2" HOME="$WORK/home-$label" XDG_CONFIG_HOME="$WORK/home-$label/.config" "$PROGRAM" >"$WORK/$label.log" 2>&1 &
  local pid=$!
  sleep 3
  if [ -n "${3:-}" ]; then
    DISPLAY="$2" xdotool key "$3"
    sleep 2
  fi
  local before after
  before=$(cpu_ticks "$pid")
  sleep "$SECONDS_IDLE"
  after=$(cpu_ticks "$pid")
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v label="$label" -v t="$((after - before))" -v hz="$TICKS" -v s="$SECONDS_IDLE" \
    'BEGIN { printf "%-10s %6.2f %% of a core (%d ticks in %d s)\n", label, 100 * t / hz / s, t, s }'
}

measure headless ""

command -v Xvfb >/dev/null || { echo "idle-cost: Xvfb is missing (Debian package xvfb)" >&2; exit 1; }
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
measure x11 ":$(cat "$WORK/display")"
command -v xdotool >/dev/null || { echo "idle-cost: xdotool is missing (Debian package xdotool)" >&2; exit 1; }
measure x11-image ":$(cat "$WORK/display")" ctrl+n
