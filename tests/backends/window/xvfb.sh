# Helpers for the tests that run the program in a window on a virtual X server; sourced. The
# sourcing script sets `work` (its folder, made anew by xvfb_setup) and calls xvfb_cleanup on exit.
xvfb_pids=()
xvfb_display=
run_pid=
window=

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
  for tool in Xvfb xdotool import compare convert "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is missing (tools/install-deps.sh test installs it)"
      exit 77
    fi
  done
  { rm -rf "$work" && mkdir -p "$work"; } || fail "cannot make $work"
}

# Starts a virtual X server of WIDTHxHEIGHT; sets xvfb_display (":N") and the server's pid as the
# last of xvfb_pids. Xvfb picks a free display number itself and writes it to the descriptor given.
start_xvfb() {
  local name=$1 size=$2
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/$name.display" \
    2>"$work/$name.xvfb.log" &
  xvfb_pids+=($!)
  for _ in $(seq 100); do
    [ -s "$work/$name.display" ] && break
    sleep 0.1
  done
  [ -s "$work/$name.display" ] || fail "Xvfb did not start: $(cat "$work/$name.xvfb.log")"
  xvfb_display=:$(head -n 1 "$work/$name.display")
}

# Waits for the program's window; sets window. Looked for often (xdotool's own --sync looks twice
# a second), so that a key can be sent while the plots are still being drawn.
find_window() {
  local name=$1
  window=
  for _ in $(seq 750); do
    window=$(xdotool search --onlyvisible --name '^measdemo$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && return
    sleep 0.02
  done
  fail "$name: no window named measdemo appeared"
}

# Waits until the window shows exactly the picture EXPECTED (a PNG of the window's size).
wait_for_screen() {
  local name=$1 expected=$2
  for _ in $(seq 30); do
    if import -window "$window" "png:$work/actual.png" 2>/dev/null &&
        compare -metric AE "$expected" "$work/actual.png" null: 2>"$work/differing"; then
      return
    fi
    sleep 0.5
  done
  fail "$name: the window differs from $expected in $(cat "$work/differing")" \
       "pixels; see $work/actual.png"
}

# Waits a few seconds for the run to end and checks its exit code.
expect_end() {
  local name=$1 expected=$2 code
  for _ in $(seq 50); do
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
