#!/usr/bin/env bash
# The editor's shell in a real window: it fills the screen, Esc stops the frames and shows
# the menu panel, a second Esc continues as "Продолжить" does, "Продолжить" resumes editing and
# "Выход" ends the program with status 0.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init shell "$@"
start_editor

# The window covers the whole 1024 x 768 screen and the editor draws it 1:1: the cell
# cursor's frame stands in the top-left corner, the tool panel's blue fills the bottom 128
# rows from beside the tab buttons to the right edge, and none of it shows above them.
geometry=$(xdotool getwindowgeometry "$EDITOR_WINDOW" | awk '/Position|Geometry/ { print $2 }' | xargs)
expect_eq "window position and size" "0,0 1024x768" "$geometry"
shot shell-editing
screen=$SHOTS/shell-editing.png
[ "$(colour_share "$screen" 1024x128+0+640 "$COLOUR_PANEL")" -ge 40 ] ||
    fail "the tool panel's blue does not fill the bottom 128 rows"
if [ "$(colour_share "$screen" 32x128+162+640 "$COLOUR_PANEL")" -lt 80 ] ||
    [ "$(colour_share "$screen" 16x128+1008+640 "$COLOUR_PANEL")" -lt 80 ]; then
    fail "the tool panel is not where it belongs at the bottom of the screen"
fi
[ "$(colour_count "$screen" 32x32+0+0 "$COLOUR_CURSOR")" -ge 64 ] ||
    fail "the cell cursor's frame is not in the top-left corner"
expect_eq "share of panel blue in the map view (%)" 0 "$(colour_share "$screen" 1024x640+0+0 "$COLOUR_PANEL")"
if menu_shown "$screen"; then fail "the menu panel shows at start"; fi
note "ok: the editor fills the screen"

# Esc: the menu panel covers the top and the frames stop (the drifting backdrop stands still).
open_menu
shot shell-menu
sleep 0.3
expect_eq "map view while the menu is open (a hash of its pixels)" \
    "$(region_sig "$SHOTS/shell-menu.png" 1024x540+0+100)" "$(region_sig screen 1024x540+0+100)"

# A second Esc while the menu is open continues: the menu goes and the frames run again; a third
# opens it once more.
xdotool key Escape
wait_until 10 "the menu panel to go after a second Esc" menu_hidden
wait_until 10 "the frames to run again after a second Esc" frames_running
open_menu

# "Сохранить карту как..." has no action: no file appears and the menu stays.
click_button "Сохранить карту как..."
sleep 0.5
expect_eq "files in the map folder after \"Сохранить карту как...\"" "" "$(ls -A "$MAPDIR")"
menu_shown || fail "the menu went away after \"Сохранить карту как...\""

# "Продолжить": the top rows are map view again and the frames run again.
close_menu
wait_until 10 "the frames to run again after \"Продолжить\"" frames_running
note "ok: \"Продолжить\" closed the menu and the frames run"

# Esc, then "Выход": the program ends with status 0 within 2 s.
open_menu
click_button "Выход"
EDITOR_ENDED_OK=1
clicked=$(date +%s%N)
while ! editor_ended && [ $(($(date +%s%N) - clicked)) -lt 2000000000 ]; do sleep 0.05; done
editor_ended || fail "the editor still runs 2 s after \"Выход\""
note "ok: the editor ended $((($(date +%s%N) - clicked) / 1000000)) ms after the click (or sooner)"
expect_eq "exit status after \"Выход\"" 0 "$(cat "$WORK/editor.status")"
if xdotool search --classname mapedit >/dev/null 2>&1; then
    fail "the editor's window is still there after \"Выход\""
fi
