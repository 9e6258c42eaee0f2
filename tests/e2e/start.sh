#!/usr/bin/env bash
# Starting on a level's folder: `mapedit FOLDER` opens the level there; a broken pair leaves the
# empty 32 x 20 map under the load's error box; a folder without a pair starts quietly. Started
# without a folder beside a level, the editor keeps the empty map and a notice tells of the
# level. Each start is checked by what "Сохранить карту" then writes.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init start "$@"

quit_editor() {  # with the menu open
    click_button "Выход"
    EDITOR_ENDED_OK=1
    wait_until 10 "the editor to end" editor_ended
    rm -f "$WORK/editor.status" "$WORK/editor.pid"
    EDITOR_ENDED_OK=0 EDITOR_PID=""
}

# A level: 64 x 40 with a brick in its last cell.
write_map 64 40 "64,40=1"
cp "$MAPDIR/Map0.inf" "$WORK/level.inf"
cp "$MAPDIR/Map0.nlr" "$WORK/level.nlr"

EDITOR_FOLDER_ARG=1 start_editor
# The notice shows for about three seconds; a busy machine may take longer to get here.
notice_shown || note "the notice of the level opened had passed before it was looked for"
shot start-level
open_menu
save_map
expect_pair "the level opened at start, saved unchanged" "$WORK/level.inf" "$WORK/level.nlr"
quit_editor

# Beside the level, started without a folder: a notice, and the empty 32 x 20 map.
start_editor
notice_shown || note "the notice of the level beside had passed before it was looked for"
shot start-beside
open_menu
save_map
expect_eq "Map0.inf after a start beside a level" "3 2 \r \n 2 0 \r \n" "$(inf_text "$MAPDIR/Map0.inf")"
expect_eq "cells with a code" "" "$(nonzero_cells "$MAPDIR/Map0.nlr" 32)"
quit_editor

# A broken pair: the error box, then the empty map.
printf '0\r\n40\r\n' >"$MAPDIR/Map0.inf"
EDITOR_FOLDER_ARG=1 EDITOR_START_BOX=1 start_editor
shot start-broken
xdotool key Return
wait_until 10 "the error box to close" error_box_gone
wait_until 10 "the frames to run" frames_running
open_menu
save_map
expect_eq "Map0.inf after a broken pair" "3 2 \r \n 2 0 \r \n" "$(inf_text "$MAPDIR/Map0.inf")"
quit_editor

# No pair at all: a quiet start on the empty map.
rm "$MAPDIR/Map0.inf" "$MAPDIR/Map0.nlr"
EDITOR_FOLDER_ARG=1 start_editor
error_box_gone || fail "an error box at a start without a pair"
open_menu
save_map
expect_eq "Map0.inf after a start without a pair" "3 2 \r \n 2 0 \r \n" "$(inf_text "$MAPDIR/Map0.inf")"
quit_editor
