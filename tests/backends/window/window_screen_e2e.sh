#!/usr/bin/env bash
# The program's window on virtual X servers: its size and scale, resizing and full screen (the
# screen always at the largest whole scale that fits, centred on black); runs that say nothing but
# the program's own lines (no display, no sound device, --mute); keys typed before the final wait;
# a display that goes away. Reports itself skipped (77) where Xvfb or its tools are missing.
# Usage: window_screen_e2e.sh MEASDEMO REQUEST_CLOSE
# Leaves its files in ./window_screen_e2e for inspection.
set -uo pipefail

readonly program=$1 request_close=$2
readonly clock=12:34:56.78
readonly work=$PWD/window_screen_e2e
readonly failure_line='  Sorry, VGA or SVGA support only...'
source "$(dirname "$0")/xvfb.sh"
trap xvfb_cleanup EXIT

xvfb_setup
start_xvfb screen 1600x1200
export DISPLAY=$xvfb_display
readonly screen_server=${xvfb_pids[-1]}

"$program" --screenshot "$work/screen.png" --clock "$clock" --mute --no-wait ||
  fail "the headless reference run failed"

# The screen at a whole SCALE, centred on black in a window of WIDTHxHEIGHT.
framed() {
  local scale=$1 size=$2 out=$work/framed-$1-$2.png
  convert "$work/screen.png" -sample "$((scale * 100))%" -background black -gravity center \
    -extent "$size" "png:$out" || fail "cannot make $out"
  echo "$out"
}

window_size() {
  xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: *//p'
}

# Starts the program with ARGS in the background, waiting for a key at the end; sets run_pid and
# window.
start_run() {
  local name=$1
  shift
  timeout --kill-after=2 120 "$program" --clock "$clock" "$@" >"$work/$name.out" \
    2>"$work/$name.err" &
  run_pid=$!
  find_window "$name"
}

# Checks a file's exact contents against the lines given (each ending in a line feed).
expect_lines() {
  local name=$1 file=$2
  shift 2
  { [ "$#" -eq 0 ] && : >"$work/want" || printf '%s\n' "$@" >"$work/want"; }
  cmp -s "$work/want" "$file" ||
    fail "$name: $(basename "$file") is [$(od -c "$file" | head -n 5)], expected [$*]"
}

# --- Size and scale --------------------------------------------------------------------------
# By default the largest scale up to 3 that fits the desktop: 2 on 1600x1200.
start_run default-scale --mute
wait_for_screen default-scale "$(framed 2 1280x960)"
[ "$(window_size)" = 1280x960 ] || fail "default scale: the window is $(window_size)"
"$request_close" "$window" || fail "default scale: the close request could not be sent"
expect_end default-scale 0
expect_lines default-scale "$work/default-scale.err"

# An explicit scale that does not fit is honoured, with one line saying so. The window reaches
# beyond the desktop, whose part of it must show the screen at 3x.
start_run too-large --mute --scale 3
[ "$(window_size)" = 1920x1440 ] || fail "too large: the window is $(window_size)"
position=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Position: *\(-*[0-9]*\),\(-*[0-9]*\).*/\1 \2/p')
read -r left top <<<"$position"
convert "$(framed 3 1920x1440)" -crop "1600x1200+$((-left))+$((-top))" +repage \
  "png:$work/visible.png" || fail "too large: cannot crop the expected screen"
wait_for_screen too-large "$work/visible.png"
"$request_close" "$window" || fail "too large: the close request could not be sent"
expect_end too-large 0
[ "$(wc -l <"$work/too-large.err")" -eq 1 ] &&
  grep -q '^measdemo: --scale 3 makes a window of 1920x1440, larger than the desktop' \
    "$work/too-large.err" || fail "too large: stderr is: $(cat "$work/too-large.err")"

# --- Resizing and full screen ----------------------------------------------------------------
start_run resize --mute --scale 1
wait_for_screen resize "$work/screen.png"
xdotool windowmove "$window" 0 0  # all of it on the desktop, where its pixels can be read
# Each row: how, then the window size and the scale the screen must then have.
while read -r how size scale; do
  case "$how" in
    resize) xdotool windowsize "$window" "${size%x*}" "${size#*x}" ;;
    *) send_key "$how" ;;
  esac
  wait_for_screen "resize ($how to $size)" "$(framed "$scale" "$size")"
done <<'ROWS'
resize 1000x700 1
resize 1500x1100 2
F11 1600x1200 2
alt+Return 1500x1100 2
alt+KP_Enter 1600x1200 2
F11 1500x1100 2
resize 641x481 1
ROWS
press_until_end resize space 0

# --- Nothing but the program's own lines -----------------------------------------------------
mkdir -p "$work/runtime" || fail "cannot make $work/runtime"
unused_display=:$((${xvfb_display#:} + 50))
# Each row: a name, then the environment of a machine on which no window can be shown.
while read -r name environment; do
  # shellcheck disable=SC2086 # the environment is a list of words
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR $environment \
    LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/$name.libs" \
    timeout 20 "$program" --clock "$clock" >"$work/$name.out" 2>"$work/$name.err"
  code=$?
  [ "$code" -eq 1 ] || fail "$name: exit code $code, expected 1"
  # The failure line's own line end is the start-up code's; here only that nothing else comes.
  tr -d '\r' <"$work/$name.out" >"$work/$name.lf"
  expect_lines "$name" "$work/$name.lf" "$failure_line"
  [ "$(wc -l <"$work/$name.err")" -eq 1 ] && grep -q '^measdemo: .*--screenshot' "$work/$name.err" ||
    fail "$name: stderr is not one line suggesting --screenshot: $(cat "$work/$name.err")"
  ! grep -qs 'libSDL2\|libasound\|libpulse\|libwayland' "$work/$name.libs".* ||
    fail "$name: the window system or the audio system was loaded"
done <<ROWS
nothing-set
no-such-x-server DISPLAY=$unused_display
not-a-display-name DISPLAY=nonsense
no-such-compositor WAYLAND_DISPLAY=wayland-nowhere XDG_RUNTIME_DIR=$work/runtime
compositor-without-runtime-folder WAYLAND_DISPLAY=wayland-0
ROWS

# Without a sound device the window run is silent and says nothing. Each row: a name, then the
# audio system's environment.
while read -r name environment; do
  # shellcheck disable=SC2086
  env $environment timeout 20 "$program" --clock "$clock" --no-wait >"$work/$name.out" \
    2>"$work/$name.err"
  code=$?
  [ "$code" -eq 0 ] || fail "$name: exit code $code, expected 0 ($(cat "$work/$name.err"))"
  expect_lines "$name" "$work/$name.out"
  expect_lines "$name" "$work/$name.err"
done <<'ROWS'
alsa-without-a-card SDL_AUDIODRIVER=alsa ALSA_CARD=99
pulse-without-a-server SDL_AUDIODRIVER=pulseaudio PULSE_SERVER=unix:/nonexistent
any-driver ALSA_CARD=99 PULSE_SERVER=unix:/nonexistent
ROWS

# --mute opens no audio device at all; without it, the same run opens one.
for mute in --mute ""; do
  rm -f "$work/audio.raw"
  # shellcheck disable=SC2086
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" timeout 20 "$program" --clock "$clock" \
    --no-wait $mute >"$work/mute.out" 2>"$work/mute.err" || fail "mute ($mute): the run failed"
  expect_lines "mute ($mute)" "$work/mute.err"
  if [ -n "$mute" ]; then
    [ ! -e "$work/audio.raw" ] || fail "--mute: an audio device was opened"
  else
    [ -s "$work/audio.raw" ] || fail "without --mute: no audio device was opened"
  fi
done

# --- Keys typed before the final wait --------------------------------------------------------
# Keys typed all through the drawing and into the closing tone are dropped when the wait begins.
# The tone's device is opened as it starts; a watcher stops the program the moment the device's
# file appears, so that the last key goes in while the tone has its whole 300 ms still to sound,
# however slowly the machine runs.
rm -f "$work/tone.raw"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/tone.raw" start_run type-ahead
(
  while [ ! -e "$work/tone.raw" ] && kill -0 "$program_pid" 2>/dev/null; do :; done
  kill -STOP "$program_pid"
) &
watcher=$!
while kill -0 "$watcher" 2>/dev/null; do send_key x; done
wait "$watcher"
[ -e "$work/tone.raw" ] || fail "type-ahead: the tone did not start"
send_key y
kill -CONT "$program_pid"
wait_for_screen type-ahead "$(framed 2 1280x960)"
sleep 1
kill -0 "$run_pid" 2>/dev/null || fail "type-ahead: keys typed before the final wait ended it"
press_until_end type-ahead space 0

# --- A display that goes away ----------------------------------------------------------------
# The X server ends, or cuts the program off: the program's own line and exit code 4.
for how in server-ends client-killed; do
  start_xvfb "$how" 1280x1024
  server=${xvfb_pids[-1]}
  DISPLAY=$xvfb_display start_run "$how" --mute
  DISPLAY=$xvfb_display wait_for_screen "$how" "$(framed 2 1280x960)"
  case "$how" in
    server-ends) kill "$server" ;;
    client-killed) DISPLAY=$xvfb_display "$request_close" --kill "$window" ;;
  esac
  expect_end "$how" 4
  expect_lines "$how" "$work/$how.out"
  expect_lines "$how" "$work/$how.err" "measdemo: the connection to the display was lost"
done
kill -0 "$screen_server" 2>/dev/null || fail "the first X server ended"

echo "PASS"
