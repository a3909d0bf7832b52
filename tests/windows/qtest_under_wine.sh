#!/bin/sh
# Runs one Qt Test program under wine and prints its log. Once a Qt application exists, wine no longer passes
# the program's standard output back to us, so the log goes through a file.
# Usage: qtest_under_wine.sh PROGRAM.exe [test functions...]
program=$1; shift
log=$(mktemp "${TMPDIR:-/tmp}/qtest-XXXXXX.txt")
wine "$program" -o "Z:$log,txt" "$@"
rc=$?
cat "$log" 2>/dev/null
rm -f "$log"
exit $rc
