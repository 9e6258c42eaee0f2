#!/usr/bin/env bash
# Shared helpers of the real-window tests. Each scenario sources this file and calls
#   e2e_init NAME MAPEDIT SHOTS_DIR
# which gives it an X server of its own (Xvfb on a free display), a fresh map folder and
# cleanup traps; start_editor then runs mapedit in that folder. The helpers drive the
# editor with xdotool, look at the screen through screenshots and check the map files.
#
# What the checks rely on (a 1024 x 768 screen drawn 1:1 by the editor):
#   - ticks come every 50 ms while the editor is active; held keys are polled once a tick,
#     so keys are held across ticks, never tapped (except Esc and the error box keys,
#     which are key events);
#   - a palette press acts on the zone the pointer found in the last tick, so a press
#     waits until the drawn pointer shows it is over a zone;
#   - the status overlay at the bottom left prints the cursor cell and the scroll
#     offsets; when those lines stop changing while a direction is held, the cursor has
#     reached the map's edge.
set -eEuo pipefail

E2E_NAME=""
MAPEDIT=""
SHOTS=""
WORK=""
MAPDIR=""
XVFB_PID=""
WATCHDOG_PID=""
EDITOR_PID=""
EDITOR_WINDOW=""
EDITOR_WAITER=""
EDITOR_ENDED_OK=0    # set once a scenario expects the editor to have ended

# ImageMagick: the real convert, not a wrapper that may stand in front of it.
IM_CONVERT=convert
[ -x /usr/bin/convert ] && IM_CONVERT=/usr/bin/convert

# Colours of the editor's pictures, as they reach the 24-bit screen.
readonly COLOUR_PANEL=316183        # the tool panel's blue
readonly COLOUR_MENU=D5D2CD         # the menu panel's and the error box's grey
readonly COLOUR_CURSOR=FFF231       # the cell cursor's yellow, also the zone pointer's
readonly COLOUR_POINTER_WHITE=FFFEFF # the plain pointer's white
readonly COLOUR_OVERLAY=FF00FF      # the status overlay's text

# Menu buttons: "left top" of each, by caption, and their size; read in e2e_init from the
# editor's own layout table by the program that E2E_MENU_LAYOUT names (CTest sets it; by hand,
# the one built beside the editor).
declare -A MENU_BUTTON=()
MENU_BUTTON_WIDTH=0
MENU_BUTTON_HEIGHT=0

# Status overlay lines (10 pixels apart from y 650), counted from 0 at the top: the cursor
# cell and the code in it.
readonly LINE_CELL=2 LINE_CODE=7

# A neutral place for the pointer: on the tool panel right of the palette, away from every
# zone, from the map view and from the status overlay.
readonly PARK_X=1000 PARK_Y=740

# --- reporting --------------------------------------------------------------------------

note() { printf '%s: %s\n' "$E2E_NAME" "$*"; }

fail() {
    printf '%s: FAIL: %s\n' "$E2E_NAME" "$*" >&2
    if [ -n "$EDITOR_PID" ] && [ "$EDITOR_ENDED_OK" -eq 0 ] && [ -f "$WORK/editor.status" ]; then
        printf '%s: the editor had ended, status %s\n' "$E2E_NAME" "$(cat "$WORK/editor.status")" >&2
    fi
    exit 1
}

expect_eq() {  # expect_eq WHAT EXPECTED FOUND
    if [ "$2" != "$3" ]; then
        fail "$1: expected [$2], found [$3]"
    fi
    note "ok: $1 = [$3]"
}

# --- set-up and cleanup -----------------------------------------------------------------

e2e_init() {  # e2e_init NAME MAPEDIT SHOTS_DIR
    E2E_NAME=$1
    [ $# -eq 3 ] || fail "usage: $0 MAPEDIT SHOTS_DIR"
    [ -x "$2" ] || fail "no editor binary at $2"
    MAPEDIT=$(realpath "$2")
    SHOTS=$3
    mkdir -p "$SHOTS"
    SHOTS=$(realpath "$SHOTS")
    local tool
    for tool in Xvfb xdotool import "$IM_CONVERT" od stat md5sum timeout; do
        command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
    done
    read_menu_layout
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/mapedit-e2e-$E2E_NAME.XXXXXX")
    MAPDIR=$WORK/map
    mkdir "$MAPDIR"
    # The editor's history of maps goes here, never into the user's own.
    export XDG_STATE_HOME=$WORK/state
    trap e2e_cleanup EXIT
    trap 'printf "%s: FAIL: command failed (status %s) at %s line %s: %s\n" "$E2E_NAME" "$?" "${BASH_SOURCE[0]##*/}" "$LINENO" "$BASH_COMMAND" >&2' ERR
    trap 'exit 143' TERM
    trap 'exit 130' INT
    trap 'fail "out of time: the scenario ran longer than $E2E_TIME_LIMIT s"' USR1
    start_watchdog "$E2E_TIME_LIMIT"
    start_xvfb
}

read_menu_layout() {
    # Run by hand (the soak, say), the program is found in the build tree beside the editor.
    if [ -z "${E2E_MENU_LAYOUT:-}" ]; then
        E2E_MENU_LAYOUT=$(dirname "$MAPEDIT")/tests/e2e/e2e_menu_layout
    fi
    [ -x "$E2E_MENU_LAYOUT" ] ||
        fail "no e2e_menu_layout program at $E2E_MENU_LAYOUT (build it, or set E2E_MENU_LAYOUT)"
    local left top width height caption
    while read -r left top width height caption; do
        MENU_BUTTON[$caption]="$left $top"
        MENU_BUTTON_WIDTH=$width MENU_BUTTON_HEIGHT=$height
    done < <("$E2E_MENU_LAYOUT")
    [ "${#MENU_BUTTON[@]}" -eq 8 ] || fail "the menu layout lists ${#MENU_BUTTON[@]} buttons, not 8"
}

# Ends the scenario before CTest's own timeout would (CTest passes its limit less a margin),
# so that the EXIT trap still runs and no X server or editor is left behind.
E2E_TIME_LIMIT=${E2E_TIME_LIMIT:-170}
start_watchdog() {
    local limit=$1 main=$$
    (
        exec >/dev/null 2>&1
        sleep "$limit" &
        sleeper=$!
        trap 'kill "$sleeper"; exit 0' TERM
        wait "$sleeper"
        kill -USR1 "$main"
    ) &
    WATCHDOG_PID=$!
}

start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp \
        3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    wait_until 20 "Xvfb to report its display number" display_reported
    DISPLAY=":$(head -n 1 "$WORK/display")"
    export DISPLAY
    note "Xvfb on $DISPLAY"
}

display_reported() {
    kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb ended: $(cat "$WORK/xvfb.log")"
    [ -s "$WORK/display" ] && [ "$(wc -l <"$WORK/display")" -ge 1 ]
}

e2e_cleanup() {
    local status=$?
    set +e
    trap - ERR TERM INT USR1
    if [ "$status" -ne 0 ] && [ -n "$XVFB_PID" ] && kill -0 "$XVFB_PID" 2>/dev/null; then
        import -window root "$SHOTS/$E2E_NAME-failure.png" 2>/dev/null &&
            echo "$E2E_NAME: screen at the failure: $SHOTS/$E2E_NAME-failure.png" >&2
    fi
    if [ -n "$EDITOR_PID" ] && kill -0 "$EDITOR_PID" 2>/dev/null; then
        kill -TERM "$EDITOR_PID" 2>/dev/null
        local _
        for _ in $(seq 20); do kill -0 "$EDITOR_PID" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$EDITOR_PID" 2>/dev/null
    fi
    [ -n "$EDITOR_WAITER" ] && wait "$EDITOR_WAITER" 2>/dev/null
    if [ -n "$XVFB_PID" ]; then
        kill -TERM "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    fi
    if [ -n "$WATCHDOG_PID" ]; then
        kill -TERM "$WATCHDOG_PID" 2>/dev/null
        wait "$WATCHDOG_PID" 2>/dev/null
    fi
    if [ "$status" -ne 0 ] && [ -f "$WORK/editor.log" ]; then
        local output
        output=$(grep -v -i 'alsa' "$WORK/editor.log" | tail -n 30)
        if [ -n "$output" ]; then
            printf '%s: the editor wrote (sound library noise left out):\n%s\n' "$E2E_NAME" "$output" >&2
        fi
    fi
    [ -n "$WORK" ] && chmod -R u+w "$WORK" 2>/dev/null && rm -rf "$WORK"
    if [ "$status" -eq 0 ]; then
        echo "$E2E_NAME: passed"
    fi
    exit "$status"
}

# --- waiting ------------------------------------------------------------------------------

wait_until() {  # wait_until SECONDS WHAT COMMAND...: polls COMMAND until it succeeds
    local limit=$1 what=$2
    shift 2
    local deadline=$((SECONDS + limit))
    while ! "$@"; do
        editor_still_running "waiting for $what"
        [ "$SECONDS" -lt "$deadline" ] || fail "timed out after ${limit} s waiting for $what"
        sleep 0.1
    done
}

# --- the editor ---------------------------------------------------------------------------

# Starts mapedit in the map folder; its status goes to editor.status when it ends. With
# EDITOR_FOLDER_ARG=1 it is started from the work folder instead, given the map folder as its
# argument.
start_editor() {
    (
        exec >/dev/null 2>&1
        if [ "${EDITOR_FOLDER_ARG:-0}" = 1 ]; then
            cd "$WORK"
            "$MAPEDIT" "$MAPDIR" >"$WORK/editor.log" 2>&1 &
        else
            cd "$MAPDIR"
            "$MAPEDIT" >"$WORK/editor.log" 2>&1 &
        fi
        echo $! >"$WORK/editor.pid.tmp"
        mv "$WORK/editor.pid.tmp" "$WORK/editor.pid"
        rc=0
        wait $! || rc=$?
        echo "$rc" >"$WORK/editor.status"
    ) &
    EDITOR_WAITER=$!
    wait_until 10 "the editor to start" test -s "$WORK/editor.pid"
    EDITOR_PID=$(cat "$WORK/editor.pid")
    timeout 30 xdotool search --sync --onlyvisible --classname mapedit >/dev/null ||
        fail "no mapedit window appeared within 30 s"
    xdotool mousemove "$PARK_X" "$PARK_Y"
    wait_until 30 "the editor to draw its tool panel" panel_drawn
    if [ "${EDITOR_START_BOX:-0}" = 1 ]; then
        # The level given could not be loaded: the error box holds the frames.
        wait_until 30 "the error box of the load at start" error_box_shown
        EDITOR_WINDOW=$(xdotool search --onlyvisible --classname mapedit | head -n 1)
        return 0
    fi
    wait_until 30 "the editor's frames to run" frames_running
    local line
    for line in "$LINE_CELL" "$LINE_CODE"; do
        [ "$(colour_count screen "118x11+8+$((649 + 10 * line))" "$COLOUR_OVERLAY")" -ge 20 ] ||
            fail "no status overlay text where its line $line should be"
    done
    EDITOR_WINDOW=$(xdotool search --onlyvisible --classname mapedit | head -n 1)
    note "editor pid $EDITOR_PID, window $EDITOR_WINDOW"
}

editor_ended() { [ -f "$WORK/editor.status" ]; }

editor_still_running() {  # editor_still_running DOING: fails if the editor ended unasked
    if [ -n "$EDITOR_PID" ] && [ "$EDITOR_ENDED_OK" -eq 0 ] && editor_ended; then
        fail "the editor ended (status $(cat "$WORK/editor.status")) while $1"
    fi
}

panel_drawn() { [ "$(colour_share screen 1024x128+0+640 "$COLOUR_PANEL")" -ge 40 ]; }

# The backdrop drifts every tick (its pattern repeats every 30 ticks), so the map view
# changes from frame to frame while the editor runs its ticks, and stays still while the
# menu holds them.
frames_running() {
    local first
    first=$(region_sig screen 512x256+256+192)
    sleep 0.3
    [ "$(region_sig screen 512x256+256+192)" != "$first" ]
}

# --- screen -------------------------------------------------------------------------------
# Region helpers take a SOURCE: a picture file, or "screen" to read the region straight
# off the X server (one process, no file: quick enough to poll on a busy machine).

shot() {  # shot NAME: keeps a screenshot in the shots folder
    import -window root "$SHOTS/$1.png"
    note "screenshot $SHOTS/$1.png"
}

pixels() {  # pixels SOURCE GEOMETRY OUTPUT_OPTIONS...
    local src=$1 geometry=$2
    shift 2
    if [ "$src" = screen ]; then
        import -window root -crop "$geometry" +repage "$@"
    else
        "$IM_CONVERT" "$src" -crop "$geometry" +repage "$@"
    fi
}

region_sig() {  # region_sig SOURCE GEOMETRY: a hash of the region's pixels
    pixels "$1" "$2" -depth 8 rgb:- | md5sum | cut -d' ' -f1
}

# colour_counts SOURCE GEOMETRY RRGGBB...: how many pixels of the region have exactly each
# colour, one count per colour on one line.
colour_counts() {
    local src=$1 geometry=$2
    shift 2
    pixels "$src" "$geometry" -depth 8 -format %c histogram:info:- |
        awk -v want="$*" '
            BEGIN { n = split(toupper(want), c, " ") }
            { for (i = 1; i <= n; i++) if (toupper($0) ~ "#" c[i]) { sub(":", "", $1); k[i] = $1 } }
            END { for (i = 1; i <= n; i++) printf "%s%d", (i > 1 ? " " : ""), k[i] + 0; print "" }'
}
colour_count() { colour_counts "$1" "$2" "$3"; }

colour_share() {  # colour_share SOURCE GEOMETRY RRGGBB: percentage of the region's pixels
    local size=${2%%+*}
    echo $(($(colour_count "$1" "$2" "$3") * 100 / (${size%x*} * ${size#*x})))
}

# The menu panel's grey fills the top band right of its buttons (on the screen, or in a
# picture file given as the argument).
menu_shown() { [ "$(colour_share "${1:-screen}" 420x80+600+4 "$COLOUR_MENU")" -eq 100 ]; }
menu_hidden() { ! menu_shown screen; }

# The error box stands in the middle of the screen; the strip of its grey body under the
# OK button is map view when the box is not there.
error_box_shown() { [ "$(colour_share screen 220x8+405+430 "$COLOUR_MENU")" -eq 100 ]; }
error_box_gone() { ! error_box_shown; }

# A notice (after a save or a load, say) lies for about three seconds in the bottom-right corner
# of the map view, on a box of this dark blue.
readonly COLOUR_NOTICE=181C29
notice_shown() { [ "$(colour_share screen 200x16+800+600 "$COLOUR_NOTICE")" -ge 50 ]; }
notice_gone() { ! notice_shown; }

# The drawn pointer: over a zone it is the yellow pointer, elsewhere the white one. Its
# picture is 24 x 24 with the hot spot at the top left.
pointer_over_zone() {  # pointer_over_zone X Y
    [ "$(colour_count screen "24x24+$1+$2" "$COLOUR_CURSOR")" -ge 30 ]
}
pointer_plain() {  # pointer_plain X Y
    local yellow white
    read -r yellow white < <(colour_counts screen "24x24+$1+$2" "$COLOUR_CURSOR" "$COLOUR_POINTER_WHITE")
    [ "$yellow" -eq 0 ] && [ "$white" -ge 10 ]
}

# --- keyboard -----------------------------------------------------------------------------

hold() {  # hold SECONDS KEY...: holds the keys together across the ticks of that time
    local t=$1
    shift
    xdotool keydown "$@"
    sleep "$t"
    xdotool keyup "$@"
}

overlay_line_sig() { region_sig screen "118x11+8+$((649 + 10 * $1))"; }

# hold_until_changed LINE KEY...: holds the keys for 0.3 s, again and again until the
# overlay line has changed, so that at least one tick has acted on them. The holds stay
# short however slowly the screen is read back, so a move goes a few cells, not dozens.
hold_until_changed() {
    local line=$1 before tries=0
    shift
    before=$(overlay_line_sig "$line")
    while :; do
        hold 0.3 "$@"
        [ "$(overlay_line_sig "$line")" = "$before" ] || return 0
        editor_still_running "holding $*"
        tries=$((tries + 1))
        [ "$tries" -lt 20 ] || fail "holding $* changed nothing on the overlay line $line"
    done
}

place() { hold_until_changed "$LINE_CODE" space; }   # place the chosen object here
erase() { hold_until_changed "$LINE_CODE" x; }       # erase the object here

# hold_to_edge KEY...: holds direction keys until the cursor has stopped at the map's edge:
# the overlay lines from the cursor cell down to the scroll offsets stay the same for a
# second, over at least three captures.
hold_to_edge() {
    local deadline=$((SECONDS + 60)) last="" sig same=0 since=0
    xdotool keydown "$@"
    sleep 0.3
    while :; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            xdotool keyup "$@"
            fail "the cursor did not come to rest at the edge while holding $*"
        fi
        editor_still_running "holding $*"
        sig=$(region_sig screen "118x91+8+$((649 + 10 * LINE_CELL))")
        if [ "$sig" = "$last" ]; then
            same=$((same + 1))
            [ "$same" -ge 2 ] && [ $(($(now_ms) - since)) -ge 1000 ] && break
        else
            same=0 last=$sig since=$(now_ms)
        fi
        sleep 0.1
    done
    xdotool keyup "$@"
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# --- mouse and menu -----------------------------------------------------------------------

park_pointer() { xdotool mousemove "$PARK_X" "$PARK_Y"; }

click_at() {  # click_at X Y
    xdotool mousemove "$1" "$2"
    sleep 0.1
    xdotool click 1
}

click_button() {  # click_button CAPTION: clicks a menu button at its centre
    local pos=${MENU_BUTTON[$1]:-} left top
    [ -n "$pos" ] || fail "no menu button \"$1\""
    read -r left top <<<"$pos"
    click_at $((left + MENU_BUTTON_WIDTH / 2)) $((top + MENU_BUTTON_HEIGHT / 2))
    sleep 0.1
}

open_menu() {
    xdotool key Escape
    wait_until 10 "the menu panel to show" menu_shown
}

close_menu() {
    click_button "Продолжить"
    wait_until 10 "the menu panel to go" menu_hidden
    park_pointer
}

# click_zone X Y: presses the mouse on a tool panel zone once a tick has seen the pointer
# there (the press is judged by the zone of the last tick).
click_zone() {
    xdotool mousemove "$1" "$2"
    wait_until 10 "the pointer over the zone at $1,$2" pointer_over_zone "$1" "$2"
    xdotool click 1
}

# --- map files ----------------------------------------------------------------------------

file_sig() {  # inode, size and modification time: changes whenever the file is replaced
    if [ -e "$1" ]; then stat -c '%i %s %y' "$1"; else echo none; fi
}

map_sig() { echo "$(file_sig "$MAPDIR/Map0.inf")|$(file_sig "$MAPDIR/Map0.nlr")"; }

both_files_replaced() {  # both_files_replaced OLD_INF_SIG OLD_NLR_SIG
    [ "$(file_sig "$MAPDIR/Map0.inf")" != "$1" ] && [ "$(file_sig "$MAPDIR/Map0.nlr")" != "$2" ] &&
        [ -e "$MAPDIR/Map0.inf" ] && [ -e "$MAPDIR/Map0.nlr" ]
}

# save_map: "Сохранить карту" with the menu open; waits until both files are written anew.
save_map() {
    local inf nlr
    inf=$(file_sig "$MAPDIR/Map0.inf")
    nlr=$(file_sig "$MAPDIR/Map0.nlr")
    click_button "Сохранить карту"
    wait_until 10 "the save to write Map0.inf and Map0.nlr" both_files_replaced "$inf" "$nlr"
    # A file renamed into place is whole at once; one written in place would change its
    # time before its last byte lands. A short pause covers that too.
    sleep 0.2
}

# expect_error_box [SHOT_NAME]: the error box is up; keeps a screenshot if a name is given.
expect_error_box() {
    wait_until 10 "the error box" error_box_shown
    if [ -n "${1:-}" ]; then shot "$1"; fi
    note "ok: the error box shows"
}

# close_error_box KEY: closes the box with a key and checks it is gone, menu still open.
close_error_box() {
    xdotool key "$1"
    wait_until 10 "the error box to close after $1" error_box_gone
    menu_shown screen || fail "the menu panel went away with the error box"
    note "ok: $1 closed the error box, the menu stays"
}

# nonzero_cells FILE WIDTH: every cell with a code, as "column,row=code" in file order.
nonzero_cells() {
    od -An -v -tu2 --endian=little -w2 "$1" |
        awk -v w="$2" '$1 != 0 { printf "%s%d,%d=%d", sep, (NR-1)%w+1, int((NR-1)/w)+1, $1; sep=" " }'
}

bytes_at() {  # bytes_at FILE OFFSET COUNT: the bytes as decimal numbers
    od -An -v -tu1 -j "$2" -N "$3" "$1" | xargs
}

file_size() { stat -c %s "$1"; }

# inf_text FILE: the size file with its line ends made visible.
inf_text() { od -An -c "$1" | tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }

# write_map WIDTH HEIGHT "c,r=code ...": writes a map pair the way the editor stores it.
write_map() {
    local w=$1 h=$2 cells=$3 cell pos code c r
    printf '%d\r\n%d\r\n' "$w" "$h" >"$MAPDIR/Map0.inf"
    head -c $((2 * w * h)) /dev/zero >"$MAPDIR/Map0.nlr"
    for cell in $cells; do
        pos=${cell%=*}
        code=${cell#*=}
        c=${pos%,*}
        r=${pos#*,}
        printf '%b' "\\$(printf '%03o' $((code & 255)))\\$(printf '%03o' $((code >> 8)))" |
            dd of="$MAPDIR/Map0.nlr" bs=1 seek=$((2 * ((r - 1) * w + (c - 1)))) conv=notrunc status=none
    done
}

# expect_pair WHAT EXPECTED_INF EXPECTED_NLR: the map pair equals the given copies byte for byte.
expect_pair() {
    local width
    width=$(head -n 1 "$2" | tr -d '\r')
    cmp -s "$2" "$MAPDIR/Map0.inf" ||
        fail "$1: Map0.inf is [$(inf_text "$MAPDIR/Map0.inf")], expected [$(inf_text "$2")]"
    cmp -s "$3" "$MAPDIR/Map0.nlr" ||
        fail "$1: Map0.nlr differs; cells with a code: [$(nonzero_cells "$MAPDIR/Map0.nlr" "$width")], expected [$(nonzero_cells "$3" "$width")]"
    note "ok: $1"
}

expect_only_map_files() {  # nothing but the pair in the map folder: no temporary file left
    local names
    names=$(cd "$MAPDIR" && find . -mindepth 1 -printf '%P\n' | sort | tr '\n' ' ')
    expect_eq "files in the map folder" "Map0.inf Map0.nlr" "${names% }"
}
