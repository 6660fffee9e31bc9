#!/usr/bin/env bash
# Start-up cost of the demonstration against a bare process, measured side by side in one
# interleaved run: prints each one's median wall time with its interquartile range, its peak
# memory, and the median of the per-pair ratios with their spread. Then the same for the floor
# (bench/floor.cpp): what every headless run must do, and nothing else.
#   bench/startup.sh [build folder] [runs] [window runs]
# The headless run writes its screenshot over an existing file, as a repeated run does. The
# bare process is bench/bare_process.cpp, built with the program's release flags and runtime.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release}/bin
runs=${2:-500}
for tool in measdemo measdemo_bare_process measdemo_interleave measdemo_floor; do
  [ -x "$bin/$tool" ] || { echo "startup.sh: no $bin/$tool (build the release preset first)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
headless=("$bin/measdemo" --screenshot "$work/screen.png" --no-wait --mute --clock 12:34:56.78)
"${headless[@]}" </dev/null >/dev/null

echo "== headless run (target: ratio <= 3) =="
"$bin/measdemo_interleave" "$runs" "${headless[@]}" -- "$bin/measdemo_bare_process"
# The window system must not be part of a headless run.
if ldd "$bin/measdemo" 2>/dev/null | grep -qi sdl; then echo "window system: linked (it must not be)"; fi

echo "== the floor: a cleared screen encoded and put in place as the program does it =="
"$bin/measdemo_floor" "$work/floor.png"
"$bin/measdemo_interleave" "$runs" "$bin/measdemo_floor" "$work/floor.png" -- "$bin/measdemo_bare_process"

echo "== window (targets: first frame <= 80 ms, peak memory <= 32 MiB) =="
bench/window.sh "${1:-build/release}" "${3:-40}"
