# Used by bench/startup.sh (sourced, not run): an Xvfb that keeps its screen in a file, a watcher
# of that file, and small helpers. The caller defines fail(), $work, $width and $height first, and
# kills $xvfb_pid and $WATCHER_PID when it ends.

# A sleep without starting a process: a read that times out on a pipe nobody writes to.
exec {idle_fd}<> <(:)
pause() { read -r -t "$1" -u "$idle_fd" || true; }

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

click() {
    xdotool mousemove "$1" "$2"
    pause 0.1
    xdotool click 1
    pause 0.2
}

# Starts Xvfb with its screen in $work/fb and sets xvfb_pid, DISPLAY, screen_file, pixels_at (where
# the pixels start in the file), bytes_per_line, row_bytes and bottom_row (the bottom row's offset).
start_screen_xvfb() {
    mkdir -p "$work/fb"
    Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -fbdir "$work/fb" -nolisten tcp -br \
        3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 500); do
        [[ -s "$work/display" ]] && break
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(tail -n 3 "$work/xvfb.log")"
        pause 0.01
    done
    [[ -s "$work/display" ]] || fail "Xvfb did not report its display"
    DISPLAY=":$(head -n 1 "$work/display")"
    export DISPLAY
    readonly screen_file="$work/fb/Xvfb_screen0"
    [[ -f "$screen_file" ]] || fail "Xvfb keeps no screen file"
    # The screen file is an XWD image: a header, a colour map, then the pixels row by row.
    read -r -a header <<<"$(od -An -v -tu4 --endian=big -N 100 "$screen_file" | tr -s ' \n' ' ')"
    readonly bits_per_pixel="${header[11]}"
    readonly bytes_per_line="${header[12]}"
    readonly pixels_at=$((header[0] + header[19] * 12))
    [[ "$bits_per_pixel" == 32 ]] || fail "unexpected screen format: $bits_per_pixel bits a pixel"
    readonly bottom_row=$((pixels_at + (height - 1) * bytes_per_line))
    readonly row_bytes=$((width * 4))
}

bottom_row_black() {
    cmp -s -n "$row_bytes" -i "$bottom_row:0" "$screen_file" /dev/zero
}

# The watcher. Given a line "PID lit OFFSET LENGTH" it waits until those bytes of the screen's
# pixels are no longer all zero. It answers with the wall-clock time in microseconds, or "ended" /
# "timeout".
watcher_code='
import mmap, os, sys, time
path, pixels_at = sys.argv[1], int(sys.argv[2])
with open(path, "rb") as screen:
    pixels = mmap.mmap(screen.fileno(), 0, access=mmap.ACCESS_READ)
print("ready", flush=True)
for line in sys.stdin:
    words = line.split()
    if not words:
        break
    pid, offset, size = words[0], pixels_at + int(words[2]), int(words[3])
    black = bytes(size)
    shown = lambda: pixels[offset:offset + size] != black
    deadline = time.monotonic() + 20
    while True:
        if shown():
            answer = str(time.time_ns() // 1000)
            break
        try:
            with open("/proc/" + pid + "/stat") as stat:
                ended = stat.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
        except OSError:
            ended = True
        if ended:
            answer = "ended"
            break
        if time.monotonic() > deadline:
            answer = "timeout"
            break
        time.sleep(0.001)
    print(answer, flush=True)
'
start_screen_watcher() {
    coproc WATCHER { exec python3 -u -c "$watcher_code" "$screen_file" "$pixels_at"; }
    read -r -t 30 -u "${WATCHER[0]}" watcher_state || true
    [[ "${watcher_state:-}" == ready ]] || fail "the screen watcher did not start"
}

watch_for() {  # watch_for PID lit OFFSET LENGTH: prints the time the watcher saw the map
    echo "$*" >&"${WATCHER[1]}"
    local answer=""
    read -r -u "${WATCHER[0]}" answer || fail "the screen watcher failed"
    echo "$answer"
}

