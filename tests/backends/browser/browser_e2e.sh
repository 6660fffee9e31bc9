#!/usr/bin/env bash
# The page in headless Chromium. puppeteer-core and axe-core come from the lock file into the
# build tree, with npm's cache there too; nothing downloads a browser: the tests drive the
# system's Chromium.
# Usage: browser_e2e.sh install WORK_DIR
#        browser_e2e.sh SCRIPT PAGE_DIR NATIVE_PROGRAM WORK_DIR
#   SCRIPT is a test in this folder (page_test.mjs, screens_test.mjs); it runs in WORK_DIR/run-NAME.
set -euo pipefail

readonly here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Fills WORK_DIR/npm from the lock file unless it holds that lock's packages already.
install() {
  local packages=$1/npm
  command -v npm >/dev/null || fail "npm is missing (tools/install-deps.sh test installs it)"
  mkdir -p "$packages"
  if ! cmp -s "$here/package-lock.json" "$packages/package-lock.json" ||
      [ ! -d "$packages/node_modules/puppeteer-core" ] ||
      [ ! -d "$packages/node_modules/axe-core" ]; then
    cp "$here/package.json" "$here/package-lock.json" "$packages/"
    (cd "$packages" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error \
      --cache "$1/npm-cache") || fail "npm ci could not install the tests' packages"
  fi
}

if [ "$1" = install ]; then
  install "$2"
  exit 0
fi
readonly script=$1 page_dir=$2 program=$3 work=$4
[ -x "$program" ] || fail "the native program $program is missing: build the release preset first"
for tool in node chromium; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/install-deps.sh test installs it)"
done
install "$work"
exec node "$here/$script" "$page_dir" "$program" "$work/npm/node_modules" "$work/run-${script%.mjs}"
