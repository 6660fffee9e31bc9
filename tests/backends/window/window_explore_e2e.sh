#!/usr/bin/env bash
# The explore mode in a real window on a virtual X server: the window shows, pixel for pixel, the
# headless explore screen of the same clock; after the key T it shows, pixel for pixel, what the
# headless run with --keys T shows; Q ends the run with 0. Reports itself skipped (77) where Xvfb
# or its tools are missing.
# Usage: window_explore_e2e.sh MEASDEMO
# Leaves its files in ./window_explore_e2e for inspection.
set -uo pipefail

readonly program=$1
readonly clock=12:34:56.78
readonly work=$PWD/window_explore_e2e
source "$(dirname "$0")/xvfb.sh"
trap xvfb_cleanup EXIT

xvfb_setup
start_xvfb screen 1280x1024
export DISPLAY=$xvfb_display

"$program" --explore --screenshot "$work/first.png" --clock "$clock" --mute ||
  fail "the headless reference run failed"
"$program" --explore --keys T --screenshot "$work/theory.png" --clock "$clock" --mute ||
  fail "the headless reference run with T failed"

timeout --kill-after=2 120 "$program" --explore --scale 1 --clock "$clock" --mute \
  >"$work/run.out" 2>"$work/run.err" &
run_pid=$!
find_window run
wait_for_screen first "$work/first.png"
send_key t
wait_for_screen theory "$work/theory.png"
send_key q
expect_end run 0

echo "PASS"
