#!/usr/bin/env bash
# Builds and runs every test: the optimised build's whole suite, then the unit tests and the
# headless end-to-end tests under AddressSanitizer and UndefinedBehaviorSanitizer, the fuzzer, and
# the unit tests on the platforms whose long double is binary128 (WebAssembly under node, 64-bit
# ARM under qemu) with the ARM program's outputs compared byte for byte with the native ones, and
# the page in headless Chromium against the native program.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release
cmake --build --preset release
ctest --preset release
cmake --preset asan
cmake --build --preset asan
ctest --preset asan
# The instrument fuzzer, a fixed number of runs from the committed seeds. New inputs go to a
# scratch corpus so that the checkout stays as it was; a crash, leak, timeout or broken invariant
# fails the run.
cmake --preset fuzz
cmake --build --preset fuzz --target instrument_fuzzer
fuzz_scratch=$(mktemp -d)
trap 'rm -rf "$fuzz_scratch"' EXIT
fuzz_log=build/fuzz/instrument_fuzzer.log
if ! build/fuzz/bin/instrument_fuzzer -runs=200000 -timeout=10 -artifact_prefix=build/fuzz/ \
    "$fuzz_scratch" fuzz/corpus >"$fuzz_log" 2>&1; then
  tail -n 60 "$fuzz_log" >&2
  exit 1
fi
grep -E '^Done [0-9]+ runs in' "$fuzz_log"
# WebAssembly and 64-bit ARM: the unit tests, bit patterns included, under node and qemu, and the
# page in headless Chromium against the release build's program; then the ARM program's
# screenshot, series, tone and report against the native build's, byte for byte.
emcmake cmake --preset wasm
cmake --build --preset wasm
ctest --preset wasm
cmake --preset aarch64
cmake --build --preset aarch64
ctest --preset aarch64
tests/program/compare_outputs.sh build/release/bin build/aarch64/bin
