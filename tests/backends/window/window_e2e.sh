#!/usr/bin/env bash
# The program in a real window on a virtual X server. The window must show, pixel for pixel, the
# screen of a headless run with the same clock; a key ends the run with 0, a close request with 0,
# Ctrl-C in the window or in the terminal with 255; without a display the program prints its
# failure line and ends with 1; without its window module it fails the same way and says why; a
# statically linked program hands the run to its twin as typed; an installed tree finds its
# module. Reports itself skipped (77) where Xvfb or its tools are missing.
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

# A statically linked program hands a window run to its dynamically linked twin beside the module.
# Here a stand-in twin records what it was given: the command line exactly as typed, and the stop
# requests (SIGHUP, SIGINT, SIGTERM: mask bits 0x4003) still held, so that one arriving during the
# handoff waits for the twin's own handlers.
if [ -e "$build_dir/lib/measdemo/measdemo-windowed" ]; then
  { mkdir -p "$work/handoff/bin" "$work/handoff/lib/measdemo" && cp "$program" "$work/handoff/bin/"; } ||
    fail "cannot copy the program"
  cat >"$work/handoff/lib/measdemo/measdemo-windowed" <<'TWIN'
#!/bin/sh
printf '[%s]\n' "$@" >"$HANDOFF_RECORD"
grep '^SigBlk:' /proc/self/status | cut -f2 >>"$HANDOFF_RECORD"
exit 7
TWIN
  chmod +x "$work/handoff/lib/measdemo/measdemo-windowed"
  arguments=(--clock "$clock" --mute --wav "$work/with space.wav")
  code=0
  HANDOFF_RECORD=$work/handoff.record timeout 20 "$work/handoff/bin/$(basename "$program")" \
    "${arguments[@]}" >"$work/handoff.out" 2>&1 || code=$?
  [ "$code" -eq 7 ] || fail "handoff: exit code $code, expected the twin's 7: $(cat "$work/handoff.out")"
  printf '[%s]\n' "${arguments[@]}" >"$work/handoff.expected"
  head -n -1 "$work/handoff.record" | cmp -s - "$work/handoff.expected" ||
    fail "handoff: the twin got another command line: $(cat "$work/handoff.record")"
  blocked=$(tail -n 1 "$work/handoff.record")
  [ $((0x$blocked & 0x4003)) -eq $((0x4003)) ] ||
    fail "handoff: the stop requests were not held: SigBlk $blocked"
  [ ! -e "$work/with space.wav" ] || fail "handoff: an output was written before the handoff"
fi

# The installed tree: the program finds its module relative to where it is installed.
cmake --install "$build_dir" --prefix "$work/installed" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$work/install.log")"
start_window_run installed "$work/installed/bin/measdemo"
"$request_close" "$window" || fail "installed: the close request could not be sent"
expect_end installed 0

echo "PASS"
