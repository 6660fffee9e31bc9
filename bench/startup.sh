#!/usr/bin/env bash
# Start-up cost of the headless demonstration against a bare C++ process: runs both alternately
# many times, prints both medians, their ratio and the demonstration's peak memory.
#   bench/startup.sh [path/to/measdemo] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/release/bin/measdemo}
runs=${2:-200}
[ -x "$program" ] || { echo "startup.sh: no program at $program (build it first)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "startup.sh: GNU time is missing (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '#include <iostream>\nint main() { std::cout << "hello\\n"; }\n' >"$work/hello.cpp"
g++ -O2 -o "$work/hello" "$work/hello.cpp"

demo=("$program" --screenshot "$work/screen.png" --mute --no-wait --clock 12:34:56.78)

# Wall time of one run in microseconds, read from the shell's own clock (no extra process).
elapsed_us() {
  local start end
  start=${EPOCHREALTIME/./}
  "$@" >/dev/null </dev/null
  end=${EPOCHREALTIME/./}
  echo $((end - start))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/demo.us"
: >"$work/hello.us"
for ((i = 0; i < runs; i++)); do
  elapsed_us "${demo[@]}" >>"$work/demo.us"
  elapsed_us "$work/hello" >>"$work/hello.us"
done

demo_us=$(median <"$work/demo.us")
hello_us=$(median <"$work/hello.us")
peak_kib=$(/usr/bin/time -f %M "${demo[@]}" 2>&1 >/dev/null </dev/null | tail -1)
# The window system must not be part of a headless run.
if ldd "$program" | grep -qi sdl; then sdl="linked (it must not be)"; else sdl="not linked"; fi

echo "runs:                 $runs of each, alternating"
echo "median, measdemo:     $demo_us us"
echo "median, bare process: $hello_us us"
awk -v d="$demo_us" -v h="$hello_us" 'BEGIN { printf "ratio:                %.2f (target <= 3)\n", d / h }'
awk -v k="$peak_kib" 'BEGIN { printf "peak memory:          %.1f MiB (target < 16)\n", k / 1024 }'
echo "window system:        $sdl"
