#!/usr/bin/env bash
# The layers as the README's Layout writes them down, checked against the tree. Every
# `#include "..."` of src/ must name a file of src/ in the including file's own folder or in a
# lower layer: an include of a higher layer, or of another folder of the same layer, fails. The
# table has a row for every folder of src/ (a row may also name one file, which then belongs to
# that row's layer), the tests table one for every folder of tests/, and every row names a place
# that exists.
# Usage: layering_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"

sources=$(find src -name '*.h' -o -name '*.cpp' | sort)
# file:line:text of each quoted include.
includes=$(grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' $sources || true)
folders=$(find src tests -mindepth 1 -name node_modules -prune -o -type d -print | sort)
export sources includes folders

awk '
  function fail(message) {
    print "FAIL: " message > "/dev/stderr"
    failed = 1
  }
  # The row of the table that `path` belongs to: the longest row that is the path or a folder
  # holding it; "" if none.
  function row_of(path,    r, best) {
    best = ""
    for (r in layer) {
      if ((path == r || index(path, r "/") == 1) && length(r) > length(best)) best = r
    }
    return best
  }

  /^## / { in_layout = ($0 == "## Layout") }
  in_layout && /^\| *[0-9]+ *\| *`src\// {
    split($0, cell, "|")
    match(cell[3], /`[^`]+`/)
    layer[substr(cell[3], RSTART + 1, RLENGTH - 2)] = cell[2] + 0
    ++rows
  }
  in_layout && /^\| *`tests\// {
    match($0, /`[^`]+`/)
    listed_test[substr($0, RSTART + 1, RLENGTH - 2)] = 1
  }

  END {
    if (rows == 0) fail("the README has no layer table under ## Layout")
    n = split(ENVIRON["sources"], source_list, "\n")
    for (i = 1; i <= n; ++i) is_source[source_list[i]] = 1
    n = split(ENVIRON["folders"], folder_list, "\n")
    for (i = 1; i <= n; ++i) {
      f = folder_list[i]
      is_folder[f] = 1
      if (f ~ /^src\// && !(f in layer)) fail(f " has no row in the README layer table")
      if (f ~ /^tests\// && !(f in listed_test)) fail(f " has no row in the README tests table")
    }
    for (r in layer) {
      if (!(r in is_folder) && !(r in is_source)) fail("the layer table names " r ", not there")
    }
    for (t in listed_test) {
      if (!(t in is_folder)) fail("the tests table names " t ", not there")
    }

    n = split(ENVIRON["includes"], include_list, "\n")
    for (i = 1; i <= n; ++i) {
      line = include_list[i]
      split(line, part, ":")
      file = part[1]
      match(line, /"[^"]+"/)
      header = substr(line, RSTART + 1, RLENGTH - 2)
      target = "src/" header
      where = file ":" part[2] ": #include \"" header "\""
      if (!(target in is_source)) {
        fail(where " names no file of src/")
        continue
      }
      from = row_of(file)
      to = row_of(target)
      if (from == "" || to == "" || from == to) continue
      if (layer[to] > layer[from]) {
        fail(where " runs up the layers: " from " (layer " layer[from] ") includes " to \
             " (layer " layer[to] ")")
      } else if (layer[to] == layer[from]) {
        fail(where " runs sideways: " from " and " to " are both layer " layer[from])
      }
    }
    exit failed
  }
' README.md
