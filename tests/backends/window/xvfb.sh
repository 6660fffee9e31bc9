# Helpers for the tests that run the program in a window on a virtual X server; sourced. The
# sourcing script sets `program` and `work` (its folder, made anew by xvfb_setup) and calls
# xvfb_cleanup on exit. Every wait is for a state (a window mapped, a screen shown, a run ended),
# looked at until it comes or a generous limit passes, so that a busy machine only slows a test.
xvfb_pids=()
xvfb_display=
run_pid=
program_pid=
window=
# Beside the program: waits for a run's window by the X server's map events.
readonly await_window=$(dirname "$program")/measdemo_await_window

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

xvfb_cleanup() {
  [ -n "$run_pid" ] && kill "$run_pid" 2>/dev/null
  local pid
  for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
}

# Without the virtual X server or the tools that drive it a test cannot run: it reports itself
# skipped (77, its SKIP_RETURN_CODE) rather than failing. Then makes the work folder.
xvfb_setup() {
  local tool
  for tool in Xvfb xdotool import compare convert pgrep "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is missing (tools/install-deps.sh test installs it)"
      exit 77
    fi
  done
  { rm -rf "$work" && mkdir -p "$work"; } || fail "cannot make $work"
}

# Starts a virtual X server of WIDTHxHEIGHT; sets xvfb_display (":N") and the server's pid as the
# last of xvfb_pids. Xvfb picks a free display number itself and writes it to the descriptor given.
# -noreset: by default the server resets whenever its last client leaves, and refuses the
# program's connection if that comes during the reset (as it may, with xdotool connecting and
# leaving while the program starts).
start_xvfb() {
  local name=$1 size=$2
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/$name.display" \
    2>"$work/$name.xvfb.log" &
  xvfb_pids+=($!)
  for _ in $(seq 600); do
    [ -s "$work/$name.display" ] && break
    sleep 0.1
  done
  [ -s "$work/$name.display" ] || fail "Xvfb did not start: $(cat "$work/$name.xvfb.log")"
  xvfb_display=:$(head -n 1 "$work/$name.display")
}

# The program of the run started last (through timeout, whose child it is); sets program_pid.
find_program() {
  local name=$1
  program_pid=
  for _ in $(seq 3000); do
    program_pid=$(pgrep -P "$run_pid" | head -n 1)
    [ -n "$program_pid" ] && return
    kill -0 "$run_pid" 2>/dev/null || break
    sleep 0.01
  done
  fail "$name: the program did not start ($(cat "$work/$name.err" 2>/dev/null))"
}

# Waits for the program's window to be mapped, then gives it the keyboard focus and waits until
# it has it (a server kept from resetting keeps whatever focus the last run left); sets
# program_pid and window. With --stop, the program is stopped the moment its window is mapped
# (kill -CONT "$program_pid" goes on).
find_window() {
  local name=$1 stop=${2:-}
  find_program "$name"
  # shellcheck disable=SC2086 # stop is one option or none
  window=$("$await_window" $stop "$program_pid" 90) ||
    fail "$name: no window named measdemo appeared ($(cat "$work/$name.err" 2>/dev/null))"
  timeout 60 xdotool windowfocus --sync "$window" 2>/dev/null ||
    fail "$name: the window did not get the keyboard focus"
}

# Sends keys to the window. An X error of the helper's own (a window that closes on the first of
# its events, before the rest are sent) is no failure: the test looks at what the program does.
send_key() {
  xdotool key --window "$window" "$@" 2>/dev/null
  return 0
}

# Waits until the window shows exactly the picture EXPECTED (a PNG of the window's size).
wait_for_screen() {
  local name=$1 expected=$2
  echo "not looked at yet" >"$work/differing"
  for _ in $(seq 180); do
    if import -window "$window" "png:$work/actual.png" 2>/dev/null &&
        compare -metric AE "$expected" "$work/actual.png" null: 2>"$work/differing"; then
      return
    fi
    kill -0 "$run_pid" 2>/dev/null || fail "$name: the program ended before showing $expected"
    sleep 0.5
  done
  fail "$name: the window differs from $expected in $(cat "$work/differing")" \
       "pixels; see $work/actual.png"
}

# Sends the key until the run ends (a key sent during the closing tone is flushed, as keys typed
# before the wait are, and a busy machine may take its time to reach the wait); expects the exit
# code.
press_until_end() {
  local name=$1 key=$2 expected=$3
  for _ in $(seq 120); do
    kill -0 "$run_pid" 2>/dev/null || break
    send_key "$key"
    sleep 0.5
  done
  expect_end "$name" "$expected"
}

# Waits for the run to end and checks its exit code.
expect_end() {
  local name=$1 expected=$2 code
  for _ in $(seq 600); do
    kill -0 "$run_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$run_pid" 2>/dev/null && fail "$name: the program did not end"
  wait "$run_pid"
  code=$?
  run_pid=
  [ "$code" -eq "$expected" ] || fail "$name: exit code $code, expected $expected" \
                                      "($(cat "$work/$name.err"))"
}
