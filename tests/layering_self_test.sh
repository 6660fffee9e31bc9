#!/usr/bin/env bash
# The layering check against what it must catch, on a copy of the tree: the copy passes as it is;
# an include that runs up the layers, one that runs sideways, one that names no file and a folder
# without a row each fail it, with a message naming the fault.
# Usage: layering_self_test.sh SOURCE_DIR
set -euo pipefail
readonly check=$1/tests/layering_test.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$1/src" "$1/README.md" "$work/"
(cd "$1" && find tests -name node_modules -prune -o -type d -print) | (cd "$work" && xargs mkdir -p)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$check" "$work" || fail "the check fails the tree as it is"

# Runs the check with the tree changed by the command given, expecting it to fail with `message`;
# then puts the tree back.
expect_failure() {
  local message=$1
  shift
  cp -r "$work/src" "$work/src.kept"
  "$@"
  local output
  if output=$("$check" "$work" 2>&1); then fail "the check passes with: $*"; fi
  grep -qF "$message" <<<"$output" || fail "with $*, the check says: $output"
  rm -rf "$work/src"
  mv "$work/src.kept" "$work/src"
}
plant() { echo "#include \"$2\"" >>"$work/$1"; }

expect_failure 'runs up the layers: src/graph (layer 1) includes src/program (layer 6)' \
  plant src/graph/graph.cpp program/run.h
expect_failure 'runs sideways: src/instrum and src/platform are both layer 3' \
  plant src/instrum/counting.cpp platform/console.h
expect_failure 'names no file of src/' plant src/graph/graph.cpp nowhere.h
expect_failure 'src/unlisted has no row' mkdir "$work/src/unlisted"
echo "the layering check catches each planted fault"
