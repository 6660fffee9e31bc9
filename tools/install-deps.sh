#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing measdemo need. Installing needs root (it uses sudo when run as another user).
set -euo pipefail
packages=(
  g++ cmake make pkg-config                    # toolchain
  libgtest-dev libgmock-dev libbenchmark-dev   # tests and benchmarks
  libsdl2-dev                                  # the window backend: window, audio, keyboard
  libpng-dev                                   # screenshots
  libcli11-dev                                 # the command line
  console-setup-linux                          # the 8x16 Cyrillic console font, embedded at build time
  clang libclang-rt-14-dev                     # the fuzz targets
  clang-format                                 # the formatting check
  xvfb xdotool x11-apps imagemagick libx11-dev # the real-window test
  libxext-dev libxdamage-dev                   # the first-frame timing in bench/window.sh
  time                                         # peak memory in bench/startup.sh
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ "${#missing[@]}" -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  # Installing needs root: ask sudo for this script alone, or say how to run it.
  if command -v sudo >/dev/null 2>&1; then exec sudo bash "$0" "$@"; fi
  echo "install-deps.sh: run this as root to install: ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
if ! { apt-get update -q && apt-get install -y -q --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
rm -f "$log"
