#!/usr/bin/env bash
# Measures mapedit's start-up time and its peak memory with a full 128 x 80 map, under Xvfb.
#
#   bench/startup.sh [path/to/mapedit]        (default: build-bench/mapedit beside bench/)
#   RUNS=5 (default) sets how many times the program is started; the figures are the medians.
#   KEEP_LOGS=<folder> keeps each run's standard output and error there.
#
# Start-up: from just before the program is started to the moment its first frame is on the
# screen. Xvfb keeps its screen in a file (-fbdir), so a watcher maps that file and looks at the
# screen's bottom row every millisecond: it is black until the editor presents its first frame,
# whose bottom row is the panel picture. What is measured is start -> first tick's frame copied
# into the X server's screen; it includes the X server's own work on the frame. The watcher is a
# small Python loop started before the clock runs, as a shell loop would start a process per
# look and take the CPU from the program it measures.
#
# Peak memory: VmHWM of the process, read after a full map has been loaded through the menu
# ("Загрузить карту") and the editor has run for a while with it. The load is checked by saving
# the map back ("Сохранить карту"): the saved pair must be new files with the same contents.
#
# Output: one line per run on standard error, then on standard output
#   startup_ms=<median> peak_rss_mb=<median>          (MB = 1024 x 1024 bytes)
# The exit status is non-zero only when something could not be measured, never for a figure
# over its budget (start-up 200 ms, peak memory 56 MB).

set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mapedit="$(realpath -m "${1:-$here/../build-bench/mapedit}")"
readonly here mapedit
readonly runs="${RUNS:-5}"
readonly width=1024
readonly height=768
readonly title='Редактор карт'
# Menu buttons, at their centres.
readonly load_button=(288 67)
readonly save_button=(288 19)
readonly continue_button=(472 19)
readonly exit_button=(472 43)

fail() {
    echo "startup.sh: $*" >&2
    exit 1
}

for tool in Xvfb xdotool python3 od cmp realpath; do
    command -v "$tool" >/dev/null || fail "$tool is needed"
done
[[ -x "$mapedit" ]] || fail "no program at $mapedit (build it first)"

work="$(mktemp -d "${TMPDIR:-/tmp}/mapedit-startup.XXXXXX")"
# shellcheck source=bench/screen_lib.sh
source "$here/screen_lib.sh"
xvfb_pid=""
editor_pid=""
cleanup() {
    if [[ -n "${WATCHER_PID:-}" ]]; then
        kill "$WATCHER_PID" 2>/dev/null || true
    fi
    if [[ -n "$editor_pid" ]] && kill -0 "$editor_pid" 2>/dev/null; then
        kill "$editor_pid" 2>/dev/null || true
        wait "$editor_pid" 2>/dev/null || true
    fi
    if [[ -n "$xvfb_pid" ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    if [[ -n "${KEEP_LOGS:-}" ]]; then
        for log in "$work"/run*/out.log; do
            [[ -f "$log" ]] && cp "$log" "$KEEP_LOGS/$(basename "$(dirname "$log")").log"
        done
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# --- the X server --------------------------------------------------------------------------
start_screen_xvfb

# How many pixels of the bottom row are not black.
bottom_row_lit() {
    od -An -v -tx4 -j "$bottom_row" -N "$row_bytes" "$screen_file" |
        tr -s ' ' '\n' | grep -c -v -E '^(..000000)?$' || true
}
bottom_row_sum() {
    od -An -v -tx4 -j "$bottom_row" -N "$row_bytes" "$screen_file" | cksum
}

start_screen_watcher

# --- the full map --------------------------------------------------------------------------
# 128 x 80 cells, codes 1..46 over and over, two bytes each, low byte first.
printf '128\r\n80\r\n' >"$work/Map0.inf"
codes=""
for ((cell = 0; cell < 128 * 80; ++cell)); do
    printf -v byte '\\x%02x\\x00' $((1 + cell % 46))
    codes+="$byte"
done
printf '%b' "$codes" >"$work/Map0.nlr"
[[ $(stat -c %s "$work/Map0.nlr") == 20480 ]] || fail "could not write the map pair"

vm_hwm_kb() {
    awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"
}

# --- one run -------------------------------------------------------------------------------
startups=()
peaks=()
run_once() {
    local run="$1"
    local folder="$work/run$run"
    mkdir -p "$folder"
    cp "$work/Map0.inf" "$work/Map0.nlr" "$folder/"

    # The screen must be back to black, the last run's window gone.
    for _ in $(seq 200); do
        bottom_row_black && break
        pause 0.01
    done
    bottom_row_black || fail "run $run: the screen did not clear before the start"

    local start="${EPOCHREALTIME/./}"
    (cd "$folder" && exec "$mapedit") >"$folder/out.log" 2>&1 &
    editor_pid=$!
    local shown
    shown=$(watch_for "$editor_pid" lit "$((bottom_row - pixels_at))" "$row_bytes")
    case "$shown" in
    ended) fail "run $run: mapedit ended: $(tail -n 3 "$folder/out.log")" ;;
    timeout) fail "run $run: no frame within 20 s" ;;
    esac
    local startup_us=$((shown - start))
    pause 0.3
    local lit
    lit="$(bottom_row_lit)"
    ((lit >= width * 9 / 10)) || fail "run $run: the bottom row shows no panel ($lit pixels lit)"
    local first_sum
    first_sum="$(bottom_row_sum)"
    local startup_kb
    startup_kb="$(vm_hwm_kb "$editor_pid")"

    # Load the full map, save it back, go on editing for a while.
    local window
    window="$(timeout 10 xdotool search --sync --pid "$editor_pid" --name "$title" | head -n 1 || true)"
    [[ -n "$window" ]] || fail "run $run: the editor's window was not found"
    timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    local inode_before
    inode_before="$(stat -c %i "$folder/Map0.nlr")"
    xdotool key Escape
    pause 0.2
    click "${load_button[@]}"
    pause 0.3
    click "${save_button[@]}"
    pause 0.3
    click "${continue_button[@]}"
    pause 1.0
    [[ "$(stat -c %i "$folder/Map0.nlr")" != "$inode_before" ]] ||
        fail "run $run: the map was not saved back, so the load cannot be checked"
    if ! cmp -s "$folder/Map0.nlr" "$work/Map0.nlr" || ! cmp -s "$folder/Map0.inf" "$work/Map0.inf"; then
        fail "run $run: the map saved back differs from the one loaded"
    fi
    [[ "$(bottom_row_sum)" == "$first_sum" ]] ||
        echo "startup.sh: run $run: note: the bottom row changed after the first frame" >&2
    local peak_kb
    peak_kb="$(vm_hwm_kb "$editor_pid")"
    [[ -n "$peak_kb" ]] || fail "run $run: cannot read VmHWM"

    xdotool key Escape
    pause 0.2
    click "${exit_button[@]}"
    for _ in $(seq 500); do
        kill -0 "$editor_pid" 2>/dev/null || break
        pause 0.01
    done
    if kill -0 "$editor_pid" 2>/dev/null; then
        fail "run $run: mapedit did not quit on \"Выход\""
    fi
    wait "$editor_pid" || fail "run $run: mapedit exited with status $?"
    editor_pid=""

    local startup_ms peak_mb startup_mb
    startup_ms="$(awk -v us="$startup_us" 'BEGIN { printf "%.1f", us / 1000 }')"
    peak_mb="$(awk -v kb="$peak_kb" 'BEGIN { printf "%.1f", kb / 1024 }')"
    startup_mb="$(awk -v kb="$startup_kb" 'BEGIN { printf "%.1f", kb / 1024 }')"
    echo "run=$run startup_ms=$startup_ms peak_rss_mb=$peak_mb rss_after_first_frame_mb=$startup_mb" >&2
    startups+=("$startup_ms")
    peaks+=("$peak_mb")
}

for ((run = 1; run <= runs; ++run)); do
    run_once "$run"
done

echo "startup_ms=$(printf '%s\n' "${startups[@]}" | median) peak_rss_mb=$(printf '%s\n' "${peaks[@]}" | median)"
