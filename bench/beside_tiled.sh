#!/usr/bin/env bash
# Measures mapedit beside Tiled (the general tile editor, Debian's `tiled`) on the same 128 x 80
# level under one Xvfb, the two programs started in turn (interleaved), so both see the same
# machine load:
#
#   bench/beside_tiled.sh [path/to/mapedit]     (default: build/mapedit beside bench/)
#   RUNS=7 (default) sets how many times each program is started; the figures are medians.
#   IDLE_SECONDS=5 (default) sets how long the idle CPU is measured in each run.
#   SETTLE_SECONDS=1 (default) sets how long each start waits after the program before it ended.
#
# The level: 128 x 80 cells, codes 1..46 over and over (row by row), as "Map0.inf"/"Map0.nlr"
# for mapedit and as a TMX for Tiled whose tileset is a strip of the editor's own map pictures
# (assets/DXImage, frame 0 of each object's map picture, its transparent colour made
# transparent). Tiled runs with its settings in a temporary home, where a session file shows the
# map at 100 % from its top-left corner and no news is fetched.
#
# Start to the map on screen: from just before the program is started until the map shows in
# the X server's screen. Xvfb keeps its screen in a file (-fbdir); a watcher maps it and looks
# every millisecond. For mapedit: the first frame (its bottom row, the tool panel, lights up;
# the editor starts on its map view). For Tiled: the map's tiles in its map view, i.e. the
# pixels where Tiled's screen with the level differs from its screen with an empty level of the
# same size (both taken in untimed runs first) hold their final values.
# Peak memory: VmHWM of the process, for mapedit after the level has been loaded through its
# menu ("Загрузить карту"), for Tiled with the level open.
# Idle CPU: with the level on screen and nothing happening, the CPU time the program and the X
# server take over IDLE_SECONDS (the scheduler's count of each thread's time on a CPU), in per cent
# of one core (mapedit redraws 20 times a second, as
# its backdrop drifts).
# Load average: the 1-minute load average when each run starts; the median is printed beside
# each program's figures.
#
# Output: one line per run on standard error, then a Markdown table on standard output. The exit
# status is non-zero only when something could not be measured.

set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
mapedit="$(realpath -m "${1:-$root/build/mapedit}")"
readonly here root mapedit
readonly runs="${RUNS:-7}"
readonly idle_seconds="${IDLE_SECONDS:-5}"
readonly settle_seconds="${SETTLE_SECONDS:-1}"
readonly width=1024
readonly height=768
readonly title='Редактор карт'
# mapedit's menu buttons, at their centres.
readonly load_button=(288 67)
readonly continue_button=(472 19)
readonly exit_button=(472 43)
# Where Tiled's map view has its centre when the map's top-left corner is at the view's top-left
# (its default window layout on a 1024 x 768 screen), in map pixels at 100 %.
readonly tiled_view_centre=(204 296)

fail() {
    echo "beside_tiled.sh: $*" >&2
    exit 1
}

if ! command -v tiled >/dev/null; then
    echo "beside_tiled.sh: installing tiled" >&2
    sudo_cmd=()
    [[ "$(id -u)" -eq 0 ]] || sudo_cmd=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends tiled >&2 ||
        fail "tiled is needed (apt-get install tiled)"
fi
for tool in Xvfb xdotool python3 od convert realpath awk; do
    command -v "$tool" >/dev/null || fail "$tool is needed"
done
[[ -x "$mapedit" ]] || fail "no program at $mapedit (build it first)"

work="$(mktemp -d "${TMPDIR:-/tmp}/mapedit-beside-tiled.XXXXXX")"
# shellcheck source=bench/screen_lib.sh
source "$here/screen_lib.sh"
xvfb_pid=""
program_pid=""
cleanup() {
    if [[ -n "${WATCHER_PID:-}" ]]; then
        kill "$WATCHER_PID" 2>/dev/null || true
    fi
    if [[ -n "$program_pid" ]] && kill -0 "$program_pid" 2>/dev/null; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    if [[ -n "$xvfb_pid" ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# --- the level, for both programs ----------------------------------------------------------
printf '128\r\n80\r\n' >"$work/Map0.inf"
python3 - "$root" "$work" <<'EOF' || fail "could not make the level"
import os, re, subprocess, sys
root, work = sys.argv[1], sys.argv[2]
codes = [1 + cell % 46 for cell in range(128 * 80)]
with open(os.path.join(work, 'Map0.nlr'), 'wb') as nlr:
    nlr.write(b''.join(code.to_bytes(2, 'little') for code in codes))

# Each object's map picture, by name, from the object catalogue; the pictures from the manifest.
pictures = {}
for line in open(os.path.join(root, 'assets/manifest.txt'), encoding='utf-8'):
    fields = line.rstrip('\n').split('\t')
    if fields[0] == 'DXImage':
        pictures[fields[2]] = (int(fields[1]), fields[5] == '1', int(fields[6]))
catalogue = open(os.path.join(root, 'map/object_catalogue.cpp'), encoding='utf-8').read()
map_picture = {int(m.group(1)): m.group(2)
               for m in re.finditer(r'\{(\d+), "[^"]*", "([^"]*)"', catalogue)}
if sorted(map_picture) != list(range(1, 47)):
    sys.exit('cannot read the 46 objects from map/object_catalogue.cpp')
strip = ['convert']
for code in range(1, 47):
    index, transparent, colour = pictures[map_picture[code]]
    strip += ['(', os.path.join(root, 'assets/DXImage/%03d.png' % index), '-alpha', 'set']
    if transparent:  # a Delphi colour: 0x00BBGGRR
        strip += ['-transparent', '#%02x%02x%02x' % (colour & 255, colour >> 8 & 255, colour >> 16)]
    strip += [')']
subprocess.run(strip + ['+append', os.path.join(work, 'tiles.png')], check=True)

for name, cells in (('full', codes), ('empty', [0] * len(codes))):
    os.makedirs(os.path.join(work, name))
    rows = (','.join(str(c) for c in cells[r * 128:(r + 1) * 128]) for r in range(80))
    with open(os.path.join(work, name, 'map.tmx'), 'w') as tmx:
        tmx.write('''<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="128" height="80" tilewidth="32" tileheight="32" infinite="0" nextlayerid="2" nextobjectid="1">
 <tileset firstgid="1" name="mapedit" tilewidth="32" tileheight="32" tilecount="46" columns="46">
  <image source="../tiles.png" width="1472" height="32"/>
 </tileset>
 <layer id="1" name="map" width="128" height="80">
  <data encoding="csv">
''' + ',\n'.join(rows) + '''
</data>
 </layer>
</map>
''')
EOF
[[ $(stat -c %s "$work/Map0.nlr") == 20480 ]] || fail "could not write the map pair"

# Tiled's settings: a home of its own, copied afresh for every run.
tiled_home_template="$work/tiled-home"
mkdir -p "$tiled_home_template/.config/mapeditor.org" "$tiled_home_template/.local/share/tiled"
chmod 700 "$tiled_home_template"
printf '[Install]\nFirstRun=2020-01-01\nRunCount=10\nDonationDialogTime=2100-01-01\nDisplayNews=false\n' \
    >"$tiled_home_template/.config/mapeditor.org/tiled.conf"
{
    printf '{\n  "activeFile": "",\n  "expandedProjectPaths": [],\n  "fileStates": {\n'
    for name in full empty; do
        printf '    "%s": {"scale": 1, "selectedLayer": 0, "viewCenter": {"x": %d, "y": %d}}%s\n' \
            "$work/$name/map.tmx" "${tiled_view_centre[0]}" "${tiled_view_centre[1]}" \
            "$([[ $name == full ]] && echo ,)"
    done
    printf '  },\n  "openFiles": [],\n  "project": "",\n  "recentFiles": []\n}\n'
} >"$tiled_home_template/.local/share/tiled/default.tiled-session"

# --- the X server --------------------------------------------------------------------------
start_screen_xvfb
# The pointer in a corner, away from Tiled's map view (where it would show a tile under it).
xdotool mousemove $((width - 1)) $((height - 1))

start_screen_watcher

# --- measuring a running program -----------------------------------------------------------
cpu_ns() {  # time on a CPU of all the threads of a process, in nanoseconds (the scheduler's count,
    # finer than the clock ticks of /proc/PID/stat)
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%d\n", sum }'
}

# Prints "program% xserver%": the CPU the process and the X server take over IDLE_SECONDS.
idle_cpu() {
    local pid=$1 p0 x0 t0 p1 x1 t1
    p0=$(cpu_ns "$pid")
    x0=$(cpu_ns "$xvfb_pid")
    t0=${EPOCHREALTIME/./}
    pause "$idle_seconds"
    p1=$(cpu_ns "$pid")
    x1=$(cpu_ns "$xvfb_pid")
    t1=${EPOCHREALTIME/./}
    awk -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v us=$((t1 - t0)) \
        'BEGIN { printf "%.2f %.2f\n", p / 10 / us, x / 10 / us }'
}

vm_hwm_mb() {
    awk '/^VmHWM:/ { printf "%.1f\n", $2 / 1024 }' "/proc/$1/status"
}

load_average() { cut -d' ' -f1 /proc/loadavg; }

wait_screen_black() {
    for _ in $(seq 300); do
        if bottom_row_black && cmp -s -n "$row_bytes" -i \
            "$((pixels_at + height / 2 * bytes_per_line)):0" "$screen_file" /dev/zero; then
            # The program before has gone from the screen, but the X server and the system may
            # still be tearing it down (Tiled leaves 110 MB to free): a start is timed on a
            # machine that has settled.
            pause "$settle_seconds"
            return 0
        fi
        pause 0.01
    done
    fail "$1: the screen did not clear before the start"
}

# --- one run of each -----------------------------------------------------------------------
declare -A figures
record() {  # record PROGRAM KEY VALUE
    figures[$1.$2]+="$3 "
}

run_mapedit() {
    local run=$1 folder="$work/mapedit$1"
    mkdir -p "$folder"
    cp "$work/Map0.inf" "$work/Map0.nlr" "$folder/"
    xdotool mousemove $((width - 1)) $((height - 1))
    wait_screen_black "mapedit run $run"
    local load start shown
    load=$(load_average)
    start=${EPOCHREALTIME/./}
    (cd "$folder" && exec "$mapedit") >"$folder/out.log" 2>&1 &
    program_pid=$!
    shown=$(watch_for "$program_pid" lit "$((bottom_row - pixels_at))" "$row_bytes")
    case "$shown" in
    ended) fail "mapedit run $run: mapedit ended: $(tail -n 3 "$folder/out.log")" ;;
    timeout) fail "mapedit run $run: no frame within 20 s" ;;
    esac
    local window
    window="$(timeout 10 xdotool search --sync --pid "$program_pid" --name "$title" | head -n 1 || true)"
    [[ -n "$window" ]] || fail "mapedit run $run: the editor's window was not found"
    timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    # Load the level through the menu and go back to editing; the status overlay then shows a
    # 128 x 80 map.
    xdotool key Escape
    pause 0.2
    click "${load_button[@]}"
    pause 0.3
    click "${continue_button[@]}"
    xdotool mousemove $((width - 1)) $((height - 1))
    pause 1.0
    local cpu peak
    cpu=$(idle_cpu "$program_pid")
    peak=$(vm_hwm_mb "$program_pid")
    xdotool key Escape
    pause 0.2
    click "${exit_button[@]}"
    for _ in $(seq 500); do
        kill -0 "$program_pid" 2>/dev/null || break
        pause 0.01
    done
    kill -0 "$program_pid" 2>/dev/null && fail "mapedit run $run: mapedit did not quit on \"Выход\""
    wait "$program_pid" || fail "mapedit run $run: mapedit exited with status $?"
    program_pid=""
    [[ -s "$folder/out.log" ]] && echo "beside_tiled.sh: mapedit run $run printed: $(head -c 300 "$folder/out.log")" >&2
    report mapedit "$run" "$(((shown - start) / 100))" "$peak" "$cpu" "$load"
}

start_tiled() {  # start_tiled RUN LEVEL: starts Tiled on full/ or empty/ in a fresh home
    local home="$work/tiled-home$1"
    rm -rf "$home"
    cp -a "$tiled_home_template" "$home"
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home" \
        tiled "$work/$2/map.tmx" >"$work/tiled$1.log" 2>&1 &
    program_pid=$!
}

stop_tiled() {
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
}

# Untimed: Tiled with the empty and with the full level, to learn which pixels the map's tiles
# change (the pixels the timed runs watch).
calibrate_tiled() {
    local level
    for level in empty full; do
        wait_screen_black "Tiled calibration"
        start_tiled "-$level" "$level"
        pause 5
        kill -0 "$program_pid" 2>/dev/null || fail "Tiled ended: $(tail -n 3 "$work/tiled-$level.log")"
        snap "$work/tiled-$level.screen"
        stop_tiled
    done
    python3 - "$work/tiled-empty.screen" "$work/tiled-full.screen" "$bytes_per_line" \
        >"$work/tiled-map-pixels" <<'EOF'
import sys
empty, full, line = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read(), int(sys.argv[3])
points = [o for y in range(0, len(full) // line, 4) for o in range(y * line, (y + 1) * line, 16)
          if full[o:o + 4] != empty[o:o + 4]]
step = max(1, len(points) // 400)
for o in points[::step]:
    print(o, int.from_bytes(full[o:o + 4], 'little'))
EOF
    local count
    count=$(wc -l <"$work/tiled-map-pixels")
    ((count >= 100)) || fail "Tiled's map view shows too few tiles to watch ($count pixels)"
    echo "beside_tiled.sh: watching $count pixels of Tiled's map view" >&2
}

run_tiled() {
    local run=$1
    xdotool mousemove $((width - 1)) $((height - 1))
    wait_screen_black "Tiled run $run"
    local load start shown
    load=$(load_average)
    start=${EPOCHREALTIME/./}
    start_tiled "$run" full
    shown=$(watch_for "$program_pid" match "$work/tiled-map-pixels")
    case "$shown" in
    ended) fail "Tiled run $run: Tiled ended: $(tail -n 3 "$work/tiled$run.log")" ;;
    timeout) fail "Tiled run $run: the map did not show within 20 s" ;;
    esac
    pause 2
    local cpu peak
    cpu=$(idle_cpu "$program_pid")
    peak=$(vm_hwm_mb "$program_pid")
    stop_tiled
    report Tiled "$run" "$(((shown - start) / 100))" "$peak" "$cpu" "$load"
}

report() {  # report PROGRAM RUN STARTUP_TENTHS_MS PEAK_MB "CPU% XCPU%" LOAD
    local program=$1 run=$2 startup cpu xcpu
    startup=$(awk -v t="$3" 'BEGIN { printf "%.1f", t / 10 }')
    read -r cpu xcpu <<<"$5"
    echo "$program run=$run start_to_map_ms=$startup peak_mb=$4 idle_cpu_pct=$cpu x_server_cpu_pct=$xcpu load=$6" >&2
    record "$program" startup "$startup"
    record "$program" peak "$4"
    record "$program" cpu "$cpu"
    record "$program" xcpu "$xcpu"
    record "$program" load "$6"
}

calibrate_tiled
for ((run = 1; run <= runs; ++run)); do
    run_mapedit "$run"
    run_tiled "$run"
done

med() { printf '%s\n' ${figures[$1.$2]} | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a > 0) printf "%.1f×", b / a; else print "-" }'; }
declare -A m t
for key in startup peak cpu xcpu load; do
    m[$key]=$(med mapedit "$key")
    t[$key]=$(med Tiled "$key")
done
m_idle=$(awk -v a="${m[cpu]}" -v b="${m[xcpu]}" 'BEGIN { printf "%.2f", a + b }')
t_idle=$(awk -v a="${t[cpu]}" -v b="${t[xcpu]}" 'BEGIN { printf "%.2f", a + b }')
echo "| Median of $runs interleaved runs | mapedit | Tiled $(dpkg-query -W -f='${Version}' tiled 2>/dev/null | cut -d- -f1) | Tiled ÷ mapedit |"
echo "|---|---|---|---|"
echo "| Start to the map on screen | **${m[startup]} ms** | ${t[startup]} ms | $(ratio "${m[startup]}" "${t[startup]}") |"
echo "| Peak memory (VmHWM), level loaded | **${m[peak]} MiB** | ${t[peak]} MiB | $(ratio "${m[peak]}" "${t[peak]}") |"
echo "| Idle CPU, program + X server (% of a core) | **${m[cpu]} + ${m[xcpu]} = $m_idle** | ${t[cpu]} + ${t[xcpu]} = $t_idle | $(ratio "$m_idle" "$t_idle") |"
echo "| Load average (1 min) at the starts | ${m[load]} | ${t[load]} | |"
