#!/usr/bin/env bash
# The 64-bit ARM build, run under qemu, against the native x86-64 build: for each clock reading
# the screenshot, the series table, the tone and the report must be byte-identical; and each
# arithmetic fault must end the ARM program with its runtime error line and exit code, writing
# nothing.
# Usage: compare_outputs.sh NATIVE_BIN_DIR ARM_BIN_DIR
set -euo pipefail
native_bin=$1
arm_bin=$2
# A few chosen readings, then 35 spread over the day.
readings=(12:34:56.78 00:00:00.00 23:59:59.99 07:15:30.42 18:01:02.03)
for i in $(seq 1 35); do
  readings+=("$(printf '%02d:%02d:%02d.%02d' $((i * 7 % 24)) $((i * 13 % 60)) $((i * 29 % 60)) \
    $((i * 37 % 100)))")
done
arm() { qemu-aarch64 -L /usr/aarch64-linux-gnu "$@"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_demo() {  # run_demo OUTPUT_DIR CLOCK PROGRAM...
  local out=$1 clock=$2
  shift 2
  mkdir -p "$out"
  "$@" --screenshot "$out/screen.png" --series "$out/series.csv" --wav "$out/tone.wav" \
    --report --no-wait --clock "$clock" >"$out/report.txt"
}

failures=0
for clock in "${readings[@]}"; do
  run_demo "$work/native/$clock" "$clock" "$native_bin/measdemo"
  run_demo "$work/arm/$clock" "$clock" arm "$arm_bin/measdemo"
  for file in screen.png series.csv tone.wav report.txt; do
    if cmp -s "$work/native/$clock/$file" "$work/arm/$clock/$file"; then
      :
    else
      echo "DIFFER $clock $file"
      failures=$((failures + 1))
    fi
  done
done

for code in 200 205 207; do
  out="$work/probe-$code"
  mkdir -p "$out"
  status=0
  line=$(arm "$arm_bin/measdemo_probe_$code" --screenshot "$out/s.png" --no-wait) || status=$?
  if [[ $status -eq $code && $line =~ ^Runtime\ error\ $code\ at\ [0-9A-F]{4}:[0-9A-F]{4}\.$ &&
        -z $(ls -A "$out") ]]; then
    echo "fault  $code: $line"
  else
    echo "FAULT  $code: exit code $status, output '$line', files: $(ls -A "$out" | tr '\n' ' ')"
    failures=$((failures + 1))
  fi
done

checks=$(( ${#readings[@]} * 4 + 3 ))
echo "${#readings[@]} clock readings compared: screen.png, series.csv, tone.wav, report.txt"
echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
