#!/usr/bin/env bash
# mapedit.exe under Wine in a real window, on an X server of its own (Xvfb): started in an empty
# folder named in Cyrillic, it places and erases bricks with the keyboard, saves through the menu,
# the saved pair is checked byte for byte, and "Выход" ends it with exit code 0.
#
#   bash tests/wine/editing.sh BUILD_DIR        (the folder holding mapedit.exe)
#
# scripts/windows.sh runs it after the test programs, with its Wine prefix (virtual desktop of
# 1024 x 768, so the editor's window fills the X screen at 0,0) and its wineserver running. On a
# failure the screen is kept in BUILD_DIR/wine-editing-failure.png and the editor's output is
# printed. Every wait polls and is bounded.
set -euo pipefail

name=wine-editing
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build=$(realpath "$1")
exe=$build/mapedit.exe
[ -f "$exe" ] || { echo "$name: no $exe" >&2; exit 1; }

# The editor's menu buttons at their centres (the layout table of the Linux tests gives the same).
readonly save_button=(288 19) exit_button=(472 43)
readonly park=(1000 740)
readonly colour_panel=316183 colour_menu=D5D2CD

work=$(mktemp -d "${TMPDIR:-/tmp}/mapedit-$name.XXXXXX")
folder=$work/Уровень
mkdir "$folder"
xvfb_pid="" editor_pid="" ending=0

note() { echo "$name: $*"; }
fail() {
    echo "$name: FAIL: $*" >&2
    if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
        import -window root "$build/$name-failure.png" 2>/dev/null &&
            echo "$name: the screen at the failure: $build/$name-failure.png" >&2
    fi
    local output
    output=$(grep -v '^ALSA lib' "$work/editor.log" 2>/dev/null | tail -n 20)
    if [ -n "$output" ]; then
        printf '%s: the editor wrote (the sound library'"'"'s complaints left out):\n%s\n' "$name" "$output" >&2
    fi
    exit 1
}

cleanup() {
    local rc=$?
    set +e
    if [ -n "$editor_pid" ] && kill -0 "$editor_pid" 2>/dev/null; then
        kill "$editor_pid"
        wait "$editor_pid" 2>/dev/null
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid"
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
    [ "$rc" -eq 0 ] && note passed
    exit "$rc"
}
trap cleanup EXIT
trap 'fail "command failed at line $LINENO: $BASH_COMMAND"' ERR

# wait_until SECONDS WHAT COMMAND...: polls COMMAND every 0.1 s until it succeeds.
wait_until() {
    local deadline=$((SECONDS + $1)) what=$2
    shift 2
    until "$@"; do
        if [ -n "$editor_pid" ] && [ "$ending" -eq 0 ] && ! kill -0 "$editor_pid" 2>/dev/null; then
            fail "the editor ended while waiting for $what"
        fi
        [ "$SECONDS" -lt "$deadline" ] || fail "no $what within $1 s"
        sleep 0.1
    done
}

# --- the screen -------------------------------------------------------------------------------
pixels() { import -window root -crop "$1" +repage -depth 8 "${@:3}" "$2"; }
region_sig() { pixels "$1" rgb:- | md5sum | cut -d' ' -f1; }
colour_share() {  # colour_share GEOMETRY RRGGBB: the percentage of the region's pixels
    local size=${1%%+*} count
    count=$(pixels "$1" histogram:info:- -format %c | awk -v c="#$2" 'toupper($0) ~ c { sub(":", "", $1); n = $1 } END { print n + 0 }')
    echo $((count * 100 / (${size%x*} * ${size#*x})))
}
panel_drawn() { [ "$(colour_share 1024x128+0+640 "$colour_panel")" -ge 40 ]; }
menu_shown() { [ "$(colour_share 420x80+600+4 "$colour_menu")" -eq 100 ]; }
# The backdrop drifts every tick: the map view changes while the editor runs its frames.
frames_running() {
    local first
    first=$(region_sig 512x256+256+192)
    sleep 0.3
    [ "$(region_sig 512x256+256+192)" != "$first" ]
}
# The status lines at the bottom left: line 2 the cursor's cell, line 7 the code in it.
overlay_line() { region_sig "118x11+8+$((649 + 10 * $1))"; }

# tap KEY LINE: one tap of the key (one tap acts once, even between two frames), then waits
# until the status line shows its effect.
tap() {
    local before
    before=$(overlay_line "$2")
    xdotool key --delay 0 "$1"
    changed() { [ "$(overlay_line "$2")" != "$1" ]; }
    wait_until 10 "change on status line $2 after the key $1" changed "$before" "$2"
}

# --- the X server -----------------------------------------------------------------------------
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_until 20 "display number from Xvfb" test -s "$work/display"
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY

# --- the editor -------------------------------------------------------------------------------
(cd "$folder" && exec wine "$exe") >"$work/editor.log" 2>&1 </dev/null &
editor_pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name 'Wine desktop' 2>/dev/null |
    head -n 1) || true
[ -n "$window" ] || fail "no Wine desktop window within 60 s"
wait_until 60 "tool panel drawn" panel_drawn
wait_until 30 "frames running" frames_running
timeout 10 xdotool windowfocus --sync "$window" || fail "cannot focus the Wine window"
xdotool mousemove "${park[@]}"
note "editor running (pid $editor_pid, window $window) in $folder"

# A new map is 32 x 20 with the cursor at the top left and bricks (code 1) chosen.
tap z 7                 # a brick at 1,1
tap Right 2
tap Right 2
tap Right 2
tap space 7             # a brick at 4,1
tap Down 2
tap Down 2
tap z 7                 # a brick at 4,3
tap Right 2
tap z 7                 # a brick at 5,3
tap Left 2
tap x 7                 # 4,3 empty again

xdotool key Escape
wait_until 10 "menu panel" menu_shown
xdotool mousemove "${save_button[@]}"
sleep 0.1
xdotool click 1
saved() { [ -f "$folder/Map0.inf" ] && [ -f "$folder/Map0.nlr" ] && [ ! -e "$folder/.Map0.journal" ]; }
wait_until 10 "Map0.inf and Map0.nlr saved" saved

printf '32\r\n20\r\n' >"$work/expected.inf"
cmp "$work/expected.inf" "$folder/Map0.inf" ||
    fail "Map0.inf is [$(od -An -c "$folder/Map0.inf" | xargs)], expected \"32\\r\\n20\\r\\n\""
# 32 x 20 cells, two bytes each, row by row: bricks at 1,1, 4,1 and 5,3.
head -c 1280 /dev/zero >"$work/expected.nlr"
for offset in $((2 * 0)) $((2 * 3)) $((2 * (2 * 32 + 4))); do
    printf '\001\000' | dd of="$work/expected.nlr" bs=1 seek="$offset" conv=notrunc status=none
done
if ! cmp -s "$work/expected.nlr" "$folder/Map0.nlr"; then
    fail "Map0.nlr ($(stat -c %s "$folder/Map0.nlr") bytes) differs from the expected 1,1=1 4,1=1 5,3=1;" \
        "its cells with a code: $(od -An -v -tu2 --endian=little -w2 "$folder/Map0.nlr" |
            awk '$1 != 0 { printf "%d,%d=%d ", (NR - 1) % 32 + 1, int((NR - 1) / 32) + 1, $1 }')"
fi
note "ok: the saved pair is the expected 32 x 20 map, byte for byte"

xdotool mousemove "${exit_button[@]}"
sleep 0.1
xdotool click 1
ended() { ! kill -0 "$editor_pid" 2>/dev/null; }
ending=1
wait_until 20 "end of the editor after \"Выход\"" ended
status=0
wait "$editor_pid" || status=$?
editor_pid=""
[ "$status" -eq 0 ] || fail "the editor ended with exit code $status"
note "ok: \"Выход\" ended the editor with exit code 0"
