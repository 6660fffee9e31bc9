#!/usr/bin/env bash
# Installs the Debian 12 packages of one set:
#   run   what building and running the program need (the first command of the README);
#   test  those of run and deb, and everything the tests, benchmarks and fuzz targets need (the
#         second; CI uses it);
#   page  what building the page for a web browser needs (the third);
#   deb   what building the program's Debian package needs (the README's Install section).
# Installing needs root (it uses sudo when run as another user).
# Usage: install-deps.sh run|test|page|deb
set -euo pipefail

# To add a package, add a line to the set that needs it; a new set is a new array here and a line
# in the case below.
run_packages=(
  g++ cmake make                               # toolchain
  libsdl2-dev                                  # the window backend: window, audio, keyboard
  libpng-dev zlib1g-dev                        # PNG files: libpng and zlib, linked statically
  console-setup-linux                          # the 8x16 Cyrillic console font, embedded at build time
)
test_packages=(
  libgtest-dev libgmock-dev                    # the tests
  libbenchmark-dev                             # the benchmarks
  clang libclang-rt-14-dev                     # the fuzz targets
  clang-format                                 # the formatting check
  xvfb xdotool imagemagick libx11-dev          # the real-window test
  libxext-dev libxdamage-dev                   # the first-frame timing in bench/window.sh
  time                                         # peak memory in bench/startup.sh
  emscripten googletest                        # the WebAssembly build, its tests under node
  g++-aarch64-linux-gnu qemu-user              # the 64-bit ARM cross build, run under qemu
  libpng-dev:arm64 zlib1g-dev:arm64 libgtest-dev:arm64  # ... and its libraries (multiarch)
  libseccomp-dev libseccomp-dev:arm64          # the outputs on a file system without unnamed files
  libmpfr-dev libmpfr-dev:arm64                # the extended precision's reference results
  chromium                                     # the page in a real browser (driven from npm's puppeteer-core)
  lintian desktop-file-utils appstream         # the package's checks
)
# npm, for the browser test's puppeteer-core, unless node came with its own.
command -v npm >/dev/null 2>&1 || test_packages+=(npm)
deb_packages=(
  help2man                                     # the manual page, from the program's help
  imagemagick                                  # the icon, from the program's screen
  dpkg-dev file                                # the package: its dependencies and its release
)
page_packages=(
  cmake make console-setup-linux               # the build and the embedded font
  emscripten googletest                        # the WebAssembly toolchain; the build configures its tests
)

usage() {
  echo "usage: install-deps.sh run|test|page|deb" >&2
  echo "  run   what building and running measdemo need" >&2
  echo "  test  that and what all tests, benchmarks and fuzz targets need" >&2
  echo "  page  what building the page for a web browser needs" >&2
  echo "  deb   what building the Debian package needs" >&2
  exit 2
}

[ "$#" -eq 1 ] || usage
set_name=$1
case "$set_name" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${deb_packages[@]}" "${test_packages[@]}") ;;
  page) packages=("${page_packages[@]}") ;;
  deb) packages=("${run_packages[@]}" "${deb_packages[@]}") ;;
  *) usage ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "${#missing[@]}" -eq 0 ]; then
  echo "install-deps.sh: the $set_name set is installed already"
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  # Installing needs root: ask sudo for this script alone, or say how to run it.
  if command -v sudo >/dev/null 2>&1; then exec sudo bash "$0" "$@"; fi
  echo "install-deps.sh: run this as root to install: ${missing[*]}" >&2
  exit 1
fi
# apt's own progress goes to the terminal as it comes, so that a long download never looks hung.
echo "install-deps.sh: installing the $set_name set: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Packages of another architecture (name:arch) need it known to dpkg before apt reads its lists.
for p in "${missing[@]}"; do
  case "$p" in
    *:*) dpkg --print-foreign-architectures | grep -qx "${p#*:}" || dpkg --add-architecture "${p#*:}" ;;
  esac
done
apt-get -o DPkg::Lock::Timeout=900 update
apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}"
echo "install-deps.sh: the $set_name set is installed"
