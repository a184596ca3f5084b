#!/bin/sh
# Runs a link command (CMake's RULE_LAUNCH_LINK) and keeps what it printed in
# LOG; ASYNCIFY's own lines (thousands with -sASYNCIFY_ADVISE) stay there only. With --strict the link fails when the ASYNCIFY list names a function
# the program does not have: the list was made for another program.
log=$1
shift
strict=no
if [ "$1" = --strict ]; then
    strict=yes
    shift
fi
"$@" >"$log" 2>&1
status=$?
grep -v '^\[asyncify\]' "$log"
[ "$status" -eq 0 ] || exit "$status"
if [ "$strict" = yes ] && grep -q "onlylist contained a non-" "$log"; then
    echo "the list of functions that can wait does not fit the program it was made for (see above)" >&2
    exit 1
fi
exit 0
