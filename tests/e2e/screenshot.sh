#!/usr/bin/env bash
# A level as a designer would build it, loaded into the real window and photographed for the
# README: every kind of object on the map, the fire chosen in the palette and animating in
# the preview, the pointer lit over a slot.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init screenshot "$@"

cells=""
add() {  # add CODE COLUMN ROW [LAST_COLUMN]
    local c
    for ((c = $2; c <= ${4:-$2}; c++)); do cells+=" $c,$3=$1"; done
}
add 1 1 20 32                             # the floor
add 1 5 15 14; add 3 20 15 28; add 4 8 10 18
add 2 15 15; add 2 15 16; add 2 15 17; add 2 15 18; add 2 15 19
add 2 19 10; add 2 19 11; add 2 19 12; add 2 19 13; add 2 19 14
add 4 31 11 32; add 4 31 12 32; add 4 31 13 32; add 8 30 12
add 36 3 19; add 37 6 19; add 5 10 19 11; add 12 22 19 23; add 13 24 19; add 18 27 19
add 21 26 19; add 20 29 19; add 34 20 19; add 32 30 19
add 6 10 14; add 7 25 14; add 38 5 14; add 39 6 14; add 45 24 14; add 46 23 14
add 43 8 14; add 44 7 14; add 33 17 14; add 31 2 14
add 41 12 9 14; add 42 16 9; add 22 4 9; add 40 5 9; add 15 28 9; add 19 22 7
add 23 2 5 6; add 26 7 5; add 24 7 6; add 24 7 7; add 27 7 8; add 23 8 8 10; add 30 11 8
add 28 11 7; add 25 11 9; add 29 12 8
add 9 22 5 27; add 10 21 5; add 11 28 5; add 14 13 16; add 16 18 16; add 17 17 17 18
write_map 32 20 "$cells"

start_editor
open_menu
click_button "Загрузить карту"
error_box_gone || fail "the level did not load"
close_menu
hold 0.5 Right Down                    # walk the cursor into the level
click_zone 144 656                      # tab 1
click_zone 496 672                      # slot 5: the fire
xdotool mousemove 500 676
wait_until 10 "the pointer over the fire's slot" pointer_over_zone 500 676
wait_until 10 "the load's notice to pass" notice_gone
sleep 0.3
shot readme
