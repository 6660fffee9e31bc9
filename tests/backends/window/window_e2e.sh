#!/usr/bin/env bash
# The program in a real window on a virtual X server. The window must show, pixel for pixel, the
# screen of a headless run with the same clock; a key ends the run with 0, a close request with 0,
# Ctrl-C in the window or in the terminal with 255; without a display the program prints its
# failure line and ends with 1; without its window module it fails the same way and says why; a
# window whose pixels do not fit in memory ends with 5 and the program's line; an installed tree
# finds its module. (How the statically linked program hands the run to its twin is
# tested in tests/program/handoff_test.cpp.) Reports itself skipped (77) where Xvfb or its tools
# are missing.
# Usage: window_e2e.sh MEASDEMO REQUEST_CLOSE BUILD_DIR
# Leaves its files (expected.png, actual.png, outputs) in ./window_e2e for inspection.
set -uo pipefail

readonly program=$1 request_close=$2 build_dir=$3
readonly clock=12:34:56.78
readonly work=$PWD/window_e2e
readonly failure_line='  Sorry, VGA or SVGA support only...'
source "$(dirname "$0")/xvfb.sh"
trap xvfb_cleanup EXIT

xvfb_setup
start_xvfb screen 1280x1024
export DISPLAY=$xvfb_display

"$program" --screenshot "$work/expected.png" --clock "$clock" --mute --no-wait ||
  fail "the headless reference run failed"

# Starts the program in a window, in the background; sets run_pid, program_pid and window. With
# stop_at_map=--stop set, the program is stopped the moment its window is mapped.
start_window_run() {
  local name=$1
  shift
  timeout --kill-after=2 120 "$@" --scale 1 --clock "$clock" --mute >"$work/$name.out" 2>"$work/$name.err" &
  run_pid=$!
  find_window "$name" "${stop_at_map:-}"
}

# Waits until the window shows the reference screen: the drawing is then complete.
wait_for_final_screen() {
  wait_for_screen "$1" "$work/expected.png"
}

# A key typed while the plots are drawn (or the tone sounds, 300 ms at least) is discarded when
# the wait begins: the run must go on until a new key comes. The key is typed while the program
# stands stopped at the mapping of its window, so that it comes before the wait however slowly
# the machine runs.
stop_at_map=--stop start_window_run key "$program"
send_key x
kill -CONT "$program_pid"
wait_for_final_screen key
sleep 1
kill -0 "$run_pid" 2>/dev/null || fail "key: a key typed before the final wait ended it"
press_until_end key space 0

start_window_run interrupt "$program"
wait_for_final_screen interrupt
press_until_end interrupt ctrl+c 255

# Ctrl-C in the terminal (SIGINT, which timeout passes on) ends the final wait as Ctrl-C in the
# window does.
start_window_run terminal "$program"
wait_for_final_screen terminal
kill -INT "$run_pid"
expect_end terminal 255

# A close request while the plots are still being drawn ends the run at the final wait.
start_window_run close "$program"
"$request_close" "$window" || fail "close: the close request could not be sent"
expect_end close 0

code=0
timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY "$program" --clock "$clock" --mute \
  >"$work/no-display.out" 2>"$work/no-display.err" || code=$?
[ "$code" -eq 1 ] || fail "no display: exit code $code, expected 1"
tr -d '\r' <"$work/no-display.out" | grep -qxF -- "$failure_line" ||
  fail "no display: the failure line is missing from: $(cat "$work/no-display.out")"

# A program whose module is not where it looks: the same failure, and a line saying why.
{ mkdir -p "$work/stray/bin" && cp "$program" "$work/stray/bin/"; } || fail "cannot copy the program"
code=0
timeout 20 "$work/stray/bin/$(basename "$program")" --clock "$clock" --mute \
  >"$work/no-module.out" 2>"$work/no-module.err" || code=$?
[ "$code" -eq 1 ] || fail "no module: exit code $code, expected 1"
tr -d '\r' <"$work/no-module.out" | grep -qxF -- "$failure_line" || fail "no module: no failure line"
grep -q 'window \(module\|program\)' "$work/no-module.err" || fail "no module: the reason is not given"

# Memory too short for the window's pixels: at scale 8 they take 75 MiB, more than the limit
# leaves, while everything else fits. The window system says so, and the run ends out of memory.
code=0
(ulimit -v 90000 && exec timeout 20 "$program" --scale 8 --clock "$clock" --mute --no-wait) \
  >"$work/memory.out" 2>"$work/memory.err" || code=$?
[ "$code" -eq 5 ] || fail "short memory: exit code $code, expected 5: $(cat "$work/memory.err")"
[ ! -s "$work/memory.out" ] || fail "short memory: standard output got: $(cat "$work/memory.out")"
[ "$(tail -n 1 "$work/memory.err")" = "measdemo: out of memory" ] ||
  fail "short memory: the last line is not the out-of-memory line: $(cat "$work/memory.err")"

# The installed tree: the program finds its module relative to where it is installed.
cmake --install "$build_dir" --prefix "$work/installed" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$work/install.log")"
start_window_run installed "$work/installed/bin/measdemo"
"$request_close" "$window" || fail "installed: the close request could not be sent"
expect_end installed 0

echo "PASS"
