#!/bin/sh
# The window's cost in each state, in one virtual X display, beside DOSBox
# running a DOS program that polls the mouse and the keyboard without a
# pause (bench/poll_loop.asm); the same program on the shell's own PC, and
# how soon each runs to a key's answer. Figures are processor time of the process
# (all its threads), not the machine's load, so that other work on the
# machine does not count; repeat a run whose figures look noisy.
# Usage: bench/window_bench.sh BUILD_FOLDER
# SECONDS_EACH (default 20) is how long each state is measured.
set -eu
build=${1:-build}
each=${SECONDS_EACH:-20}
bin="$build/tessarin"
probe="$build/bench/window_probe"
poll="$build/bench/POLL.COM"

for tool in Xvfb sox; do
    command -v $tool >/dev/null 2>&1 || { echo "$0: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
done
[ -x "$probe" ] || { echo "$0: $probe was not built (it needs libxtst-dev)" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
pids=""
finish() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT INT TERM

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
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# The user's own defaults and window state stay out of the figures.
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"

# Processor time of every thread of a process, in nanoseconds.
cpu_ns() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'
}
now_s() { date +%s.%N; }
# Percent of one core that process $1 uses over the next $2 seconds.
cpu_percent() {
    before=$(cpu_ns "$1")
    t0=$(now_s)
    sleep "$2"
    after=$(cpu_ns "$1")
    t1=$(now_s)
    kill -0 "$1" 2>/dev/null || { echo "$0: the program ended during a measurement" >&2; exit 1; }
    awk -v a="$before" -v b="$after" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.2f", (b - a) / 1e9 / (t1 - t0) * 100 }'
}
megabytes() { awk "/^$2:/ { printf \"%.1f\", \$2 / 1024 }" /proc/"$1"/status; }
start() {
    "$@" >"$work/program.log" 2>&1 &
    pid=$!
    pids="$pids $pid"
}
stop() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# A drive whose first link runs a command that ends at once, for the press,
# and which sounds through the card or the speaker as asked; trusted as the
# user's own (in the run's state folder), so that the link runs unasked.
make_drive() {
    rm -rf "$work/drive"
    cp -r "$build/demo-drive" "$work/drive"
    "$bin" --trust-drive "$work/drive" >/dev/null 2>&1
    printf 'y\r\nPress me\r\nC:\\\r\ntrue\r\n' >"$work/drive/TESSARIN/desktop/1.lnk"
    printf '[colours]\r\n3\r\n1\r\n15\r\n0\r\n7\r\n15\r\n8\r\n7\r\n0\r\n15\r\n8\r\n7\r\n[end colours]\r\n[sound]\r\n%s\r\n[end sound]\r\n' \
        "$1" >"$work/drive/TESSARIN/tessarin.ini"
}

# --- The shell.
make_drive 0
start "$bin" --verbose --drive "C=$work/drive"
shell=$pid
"$probe" wait Tessarin 10 >/dev/null
path=$(sed -n 's/^tessarin: the picture goes through the //p' "$work/program.log")
sleep 9
idle=$(cpu_percent "$shell" "$each")
"$probe" move Tessarin "$each" 190 >"$work/moves.log" &
mover=$!
moving=$(cpu_percent "$shell" "$each")
wait "$mover"
moves=$(awk '{ printf "%.0f", $1 / $4 }' "$work/moves.log")
resident=$(megabytes "$shell" VmRSS)
peak=$(megabytes "$shell" VmHWM)
# Slot 1 lies at x 1-141, y 30-52 of the picture.
press=$("$probe" press Tessarin 30 50 40 1 30 141 52)
stop "$shell"

# The loading screen, from after the window opens to before the start sound.
loading_runs=""
for run in 1 2 3; do
    start "$bin" --drive "C=$work/drive"
    sleep 0.7
    loading_runs="$loading_runs $(cpu_percent "$pid" 3.5)"
    stop "$pid"
done
loading=$(echo "$loading_runs" | tr ' ' '\n' | sed '/^$/d' | sort -n | sed -n 2p)

# A long start sound through the card; it starts after the loading screen.
make_drive 2
sox -n -r 11025 -c 1 -b 8 -e unsigned-integer -t wav "$work/drive/TESSARIN/dat1.cfg" synth $((each + 12)) sine 440
start "$bin" --drive "C=$work/drive"
sleep 6
card=$(cpu_percent "$pid" "$each")
stop "$pid"

# --- The same DOS polling loop on the shell's own PC, started by a link in
# slot 1, then each key answered.
pc_poll="-"
pc_keys="- -"
if [ -f "$poll" ]; then
    make_drive 0
    cp "$poll" "$work/drive/POLL.COM"
    printf 'y\r\nPolling loop\r\nC:\\\r\npoll\r\n' >"$work/drive/TESSARIN/desktop/1.lnk"
    start "$bin" --drive "C=$work/drive"
    "$probe" wait Tessarin 10 >/dev/null
    sleep 9
    "$probe" click Tessarin 30 40
    sleep 3
    pc_poll=$(cpu_percent "$pid" "$each")
    pc_keys=$("$probe" keys Tessarin 30) || pc_keys="- -"
    stop "$pid"
fi

# --- DOSBox beside it, with the same display and sound driver.
dosbox_idle="-"
dosbox_moving="-"
dosbox_keys="- -"
if command -v dosbox >/dev/null 2>&1 && [ -f "$poll" ]; then
    mkdir -p "$work/dos"
    cp "$poll" "$work/dos/POLL.COM"
    printf '[sdl]\nautolock=false\n[cpu]\ncycles=auto\n[autoexec]\nmount c %s\nc:\nPOLL.COM\nexit\n' "$work/dos" \
        >"$work/dosbox.conf"
    start dosbox -conf "$work/dosbox.conf"
    dosbox=$pid
    "$probe" wait DOSBox 10 >/dev/null
    sleep 3
    dosbox_idle=$(cpu_percent "$dosbox" "$each")
    "$probe" move DOSBox "$each" 190 >/dev/null &
    mover=$!
    dosbox_moving=$(cpu_percent "$dosbox" "$each")
    wait "$mover"
    dosbox_keys=$("$probe" keys DOSBox 30) || dosbox_keys="- -"
    stop "$dosbox"
fi

half=$(awk -v d="$dosbox_moving" 'BEGIN { if (d == "-") print "-"; else printf "%.2f", d / 2 }')
echo "presentation: $path"
printf '%-36s %12s   %-28s %s\n' "state" "this shell" "target" "DOSBox polling loop"
printf '%-36s %10s %%   %-28s %s\n' "idle desktop" "$idle" "at most 0.3 %" "$dosbox_idle %"
printf '%-36s %10s %%   %-28s %s\n' "pointer moving ($moves moves a second)" "$moving" "at most 5 % and $half %" "$dosbox_moving %"
printf '%-36s %10s %%   %-28s %s\n' "loading screen (median of 3)" "$loading" "at most 3 %" "-"
printf '%-36s %10s %%   %-28s %s\n' "a sound playing through the card" "$card" "at most 1 %" "-"
printf '%-36s %9s ms   %-28s %s\n' "press to pressed look (median of 30)" "${press% *}" "at most 3 ms" "-"
printf '%-36s %9s ms   %-28s %s\n' "  the slowest of the 30" "${press#* }" "" ""
printf '%-36s %10s %%   %-28s %s\n' "DOS polling loop on our PC" "$pc_poll" "at most 0.1 %" "$dosbox_idle %"
printf '%-36s %9s ms   %-28s %s\n' "  a key to its answer (median of 30)" "${pc_keys% *}" "as quick as DOSBox" "${dosbox_keys% *} ms"
printf '%-36s %9s ms   %-28s %s\n' "  the slowest of the 30" "${pc_keys#* }" "" "${dosbox_keys#* } ms"
printf '%-36s %9s MB   %-28s %s\n' "window memory (resident; peak $peak)" "$resident" "at most 30 MB" "-"
