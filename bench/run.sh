#!/bin/sh
# Prints the benchmark figures. Usage: bench/run.sh BUILD_FOLDER
set -e
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
bin="$build/tessarin"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The user's own defaults and window state stay out of the figures.
export XDG_CONFIG_HOME="$tmp/config" XDG_STATE_HOME="$tmp/state"
# The runs have a drive of their own, never the user's, trusted as the
# user's own (in the runs' own state folder) so that it runs as one.
cp -r "$build/demo-drive" "$tmp/drive"
"$bin" --trust-drive "$tmp/drive" >/dev/null 2>&1

echo "== The processor: mips on each loop (targets: AluLoop and StringCopy 150, CallsAndPorts 60)"
"$build/bench/cpu_bench" --benchmark_min_time=0.5

echo
echo "== DrawText of 40 captions, start-up work without its ticks"
"$build/bench/platform_bench" --benchmark_min_time=0.5

# Wall time of a headless run whose script waits $1 seconds.
headless_wall_time() {
    printf 'wait %s\n' "$1" > "$tmp/wait.txt"
    start=$(date +%s.%N)
    "$bin" --headless --drive "C=$tmp/drive" --script "$tmp/wait.txt"
    end=$(date +%s.%N)
    awk "BEGIN{printf \"%.3f\", $end - $start}"
}

echo
echo "== Headless: 60 s of virtual time on the painted screen"
echo "wall time: $(headless_wall_time 60) s (target under 1 s)"

echo
echo "== Headless: start-up to the painted screen (72 ticks of virtual time)"
echo "wall time of the whole run, process start included: $(headless_wall_time 4.5) s (target under 0.1 s)"

echo
echo "== Headless: one hour of virtual time on the desktop"
hour=$(headless_wall_time 3600)
awk -v wall="$hour" 'BEGIN { printf "wall time: %s s, %.0f times faster than real time (target at least 7200)\n", wall, 3600 / wall }'

echo
echo "== SDL window under Xvfb, each state for ${SECONDS_EACH:-20} s: processor time of the process"
if command -v Xvfb >/dev/null 2>&1; then
    sh "$here/window_bench.sh" "$build"
else
    echo "Xvfb is missing (Debian package xvfb); run scripts/install-deps.sh"
fi

echo
echo "== Sound card: pauses between blocks and CPU while a 10 s sound plays; memory of a 1 s and a 50 MB sound"
"$build/bench/sound_bench"

if command -v sox >/dev/null 2>&1 && [ -x /usr/bin/time ]; then
    echo
    echo "== Peak memory of long sounds: the speaker player writing its capture, and a headless"
    echo "   run capturing the start sound played through the card (--audio-out)"
    printf '[colours]\r\n3\r\n1\r\n15\r\n0\r\n7\r\n15\r\n8\r\n7\r\n0\r\n15\r\n8\r\n7\r\n[end colours]\r\n[sound]\r\n2\r\n[end sound]\r\n' \
        > "$tmp/card.ini"
    for seconds in 10 600; do
        sox -n -r 11025 -c 1 -b 8 -e unsigned-integer -t wav "$tmp/long.wav" synth "$seconds" sine 440
        TESSARIN_SPEAKER_OUT="$tmp/speaker.wav" /usr/bin/time -f "%M" -o "$tmp/peak" \
            "$build/tools/speaker_player/pc" "$tmp/long.wav"
        echo "speaker player, ${seconds} s sound: $(cat "$tmp/peak") KB"
        rm -rf "$tmp/capture-drive"
        cp -r "$build/demo-drive" "$tmp/capture-drive"
        cp "$tmp/card.ini" "$tmp/capture-drive/TESSARIN/tessarin.ini"
        cp "$tmp/long.wav" "$tmp/capture-drive/TESSARIN/dat1.cfg"
        "$bin" --trust-drive "$tmp/capture-drive" >/dev/null 2>&1
        printf 'wait %s\n' $((seconds + 10)) > "$tmp/long-script.txt"
        /usr/bin/time -f "%M" -o "$tmp/peak" "$bin" --headless --drive "C=$tmp/capture-drive" \
            --script "$tmp/long-script.txt" --audio-out "$tmp/capture.wav"
        echo "headless capture, ${seconds} s sound: $(cat "$tmp/peak") KB (target: the same for both lengths)"
    done
fi

echo
echo "== SDL window under Xvfb: the desktop idle, and with the left button held on a link"
if command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$build/bench/desktop_bench"
else
    echo "xvfb-run is missing (Debian package xvfb); run scripts/install-deps.sh"
fi
