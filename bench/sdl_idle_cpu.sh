#!/bin/sh
# CPU use of the SDL host while the shell idles: runs the program in a
# virtual X display for 12 s and prints its CPU time (all threads, user and
# system) over the last 10 s, in % of one core.
# Usage: bench/sdl_idle_cpu.sh <tessarin binary> [args...]
# WARMUP_SECONDS (default 2) and MEASURE_SECONDS (default 10) move the
# window measured; the loading screen takes several seconds of its own, so
# WARMUP_SECONDS=10 measures the desktop alone.
set -eu
warmup=${WARMUP_SECONDS:-2}
measure=${MEASURE_SECONDS:-10}

if [ $# -lt 1 ]; then
    echo "usage: $0 <tessarin binary> [args...]" >&2
    exit 2
fi
command -v Xvfb >/dev/null 2>&1 || { echo "$0: Xvfb is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
finish() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT INT TERM

# Xvfb picks a free display itself and writes its number to the descriptor.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
tries=0
while [ ! -s "$work/display" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "$0: Xvfb did not start:" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.1
done
display=":$(head -n 1 "$work/display")"

DISPLAY="$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$@" >"$work/program.log" 2>&1 &
program_pid=$!

# utime + stime in clock ticks: fields 14 and 15 of /proc/PID/stat, counted
# after the command name, which may hold blanks.
cpu_ticks() {
    sed 's/.*) //' "/proc/$program_pid/stat" | awk '{ print $12 + $13 }'
}
seconds_now() {
    date +%s.%N
}

sleep "$warmup"
if ! kill -0 "$program_pid" 2>/dev/null; then
    echo "$0: the program ended within $warmup s:" >&2
    cat "$work/program.log" >&2
    exit 1
fi
ticks_before=$(cpu_ticks)
time_before=$(seconds_now)
sleep "$measure"
if ! kill -0 "$program_pid" 2>/dev/null; then
    echo "$0: the program ended during the measurement:" >&2
    cat "$work/program.log" >&2
    exit 1
fi
ticks_after=$(cpu_ticks)
time_after=$(seconds_now)

awk -v before="$ticks_before" -v after="$ticks_after" -v t0="$time_before" -v t1="$time_after" \
    -v hz="$(getconf CLK_TCK)" -v display="$display" -v warmup="$warmup" 'BEGIN {
    seconds = t1 - t0
    cpu = (after - before) / hz
    printf "display %s, measured %.2f s after %s s\n", display, seconds, warmup
    printf "CPU time: %.3f s\n", cpu
    printf "idle CPU use: %.2f %% of one core\n", 100 * cpu / seconds
}'
