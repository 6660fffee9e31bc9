#!/usr/bin/env bash
# The window's first complete frame and peak memory, on a virtual X server of 1920x1080, against a
# bare X client that shows the same picture (the floor). Both run alternately, --mute --no-wait;
# prints each one's median with its spread (the 10th to 90th percentile).
#   bench/window.sh [build-dir] [runs]
# The first complete frame: the time from exec until the X server holds every pixel of the final
# screen in the window at the default scale (2 on this desktop); see bench/first_frame.cpp.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-40}
bin=$build/bin
for tool in "$bin/measdemo" "$bin/measdemo_first_frame" "$bin/measdemo_bare_window"; do
  [ -x "$tool" ] || { echo "window.sh: $tool is missing (build the release preset)" >&2; exit 2; }
done
for tool in Xvfb convert; do
  command -v "$tool" >/dev/null || { echo "window.sh: $tool is missing (tools/install-deps.sh)" >&2; exit 2; }
done

work=$(mktemp -d)
source tests/backends/window/xvfb.sh
cleanup() {
  xvfb_cleanup
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb bench 1920x1080
export DISPLAY=$xvfb_display

clock=12:34:56.78
"$bin/measdemo" --screenshot "$work/screen.png" --clock "$clock" --mute --no-wait
convert "$work/screen.png" -depth 8 "rgb:$work/screen.rgb"
picture=("$work/screen.rgb" 640 480 2)

for ((i = 0; i < runs; i++)); do
  "$bin/measdemo_first_frame" "${picture[@]}" "$bin/measdemo" --mute --no-wait --clock "$clock" \
    >>"$work/measdemo"
  "$bin/measdemo_first_frame" "${picture[@]}" "$bin/measdemo_bare_window" "${picture[@]}" \
    >>"$work/bare"
done

# Median, 10th and 90th percentile of column $2 of file $1, divided by $3.
summary() {
  cut -d' ' -f"$2" "$1" | sort -n | awk -v d="$3" '{ v[NR] = $1 / d } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%7.1f  (%.1f to %.1f)", m, v[int(NR * 0.1) + 1], v[int(NR * 0.9 + 0.5)] }'
}

echo "window, Xvfb 1920x1080, --mute --no-wait: $runs runs of each, alternating"
echo "                     median  (10th to 90th percentile)"
echo "first frame, measdemo:   $(summary "$work/measdemo" 1 1000) ms   (target <= 80)"
echo "first frame, bare X:     $(summary "$work/bare" 1 1000) ms"
echo "peak RSS, measdemo:      $(summary "$work/measdemo" 2 1024) MiB  (target <= 32)"
echo "peak RSS, bare X:        $(summary "$work/bare" 2 1024) MiB"
