#!/usr/bin/env bash
# The page in headless Chromium (page_test.mjs). puppeteer-core comes from the lock file into the
# build tree, with npm's cache there too; it never downloads a browser: the test drives the
# system's Chromium.
# Usage: browser_e2e.sh PAGE_DIR NATIVE_PROGRAM WORK_DIR
set -euo pipefail

readonly here=$(cd "$(dirname "$0")" && pwd)
readonly page_dir=$1 program=$2 work=$3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ -x "$program" ] || fail "the native program $program is missing: build the release preset first"
for tool in node npm chromium; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/install-deps.sh test installs it)"
done
mkdir -p "$work/npm"
if ! cmp -s "$here/package-lock.json" "$work/npm/package-lock.json" ||
    [ ! -d "$work/npm/node_modules/puppeteer-core" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$work/npm/"
  (cd "$work/npm" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error \
    --cache "$work/npm-cache") || fail "npm ci could not install puppeteer-core"
fi
exec node "$here/page_test.mjs" "$page_dir" "$program" "$work/npm/node_modules" "$work/run"
