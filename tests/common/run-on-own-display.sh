#!/usr/bin/env bash
# Runs a test program on a virtual X display of its own. On a shared display a window
# of another test process can take the keyboard focus (and with it the keys a test
# types through its own window) or cover a window a test reads back; here nothing else
# draws. Xvfb picks a free display number itself and writes it to -displayfd once it
# accepts connections, so the start waits on that, not on time, and parallel runs never
# race for a number. The exit status is the test program's.
#
#   run-on-own-display.sh PROGRAM [ARGS...]
set -u

exec {numfd}< <(exec Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp 2>/dev/null)
xvfb=$!

stop_display() { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }
trap 'stop_display; exit 143' TERM
trap 'stop_display; exit 130' INT

num=""
if ! read -r -t 60 num <&"$numfd" || [ -z "$num" ]; then
    echo "run-on-own-display: could not start the virtual display (Xvfb)" >&2
    stop_display
    exit 1
fi


export DISPLAY=":$num"
"$@" &
child=$!
trap 'kill "$child" 2>/dev/null; wait "$child"; stop_display; exit 143' TERM
trap 'kill -INT "$child" 2>/dev/null; wait "$child"; stop_display; exit 130' INT
wait "$child"
status=$?
stop_display
exit "$status"
