#!/usr/bin/env bash
# The program's help and version as help2man reads them, from the program $MEASDEMO_PROGRAM. The
# help is passed on as the program prints it, but in the layout that help2man knows: an option's
# description indented far enough to stand beside it, the exit codes under a section heading of
# their own ("*Exit status*"), and the examples marked as commands ("$ "), which help2man sets one
# to a line in a fixed-width font.
set -euo pipefail
if [ "$1" = --help ]; then
  "$MEASDEMO_PROGRAM" --help | sed -e '/^Options:$/,/^$/s/^      \([^ ]\)/                        \1/' \
    -e 's/^Exit codes:$/*Exit status*/' -e '/^Examples:$/,/^$/s/^  measdemo /  $ measdemo /'
else
  exec "$MEASDEMO_PROGRAM" "$@"
fi
