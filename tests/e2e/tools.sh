#!/usr/bin/env bash
# The level-building tools in a real window: a small level built with a left drag, a right
# drag, Shift drags for a rectangle and its hollow, a fill inside it, a pick with the middle
# button, a Ctrl drag with Ctrl+C and Ctrl+V, and F1; the saved pair holds exactly those cells.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init tools "$@"
start_editor

cx() { echo $((($1 - 1) * 32 + 16)); }   # the pixel at the centre of a column or row
drag() {  # drag BUTTON C1 R1 C2 R2 [MODIFIER]: a drag in the map view, modifier held
    local button=$1 mod=${6:-}
    xdotool mousemove "$(cx "$2")" "$(cx "$3")"
    sleep 0.1
    [ -z "$mod" ] || xdotool keydown "$mod"
    xdotool mousedown "$button"
    sleep 0.1
    xdotool mousemove "$(cx "$4")" "$(cx "$5")"
    sleep 0.2
    xdotool mouseup "$button"
    [ -z "$mod" ] || xdotool keyup "$mod"
    sleep 0.2
}
click() { drag "$1" "$2" "$3" "$2" "$3"; }   # click BUTTON C R

drag 1 2 3 8 3                # bricks (the object chosen at start) from (2, 3) to (8, 3)
drag 3 4 3 5 3                # ... and (4, 3), (5, 3) erased
drag 1 2 6 5 8 shift          # a 4 x 3 rectangle of bricks
drag 1 10 10 14 14 shift      # a 5 x 5 block
drag 3 11 11 13 13 shift      # ... hollowed out to a ring
click 1 12 12                 # the cursor into the hollow (a brick painted there) ...
click 3 12 12                 # ... and erased again; the cursor stays
xdotool key f                 # the hollow filled: the block is whole again
sleep 0.3

click_zone 305 673            # tab 1, slot 2: code 2
park_pointer
click 1 20 3                  # code 2 at (20, 3)
click 2 2 3                   # the middle button picks the brick at (2, 3)
click 1 21 3                  # a brick at (21, 3)

drag 1 10 10 14 14 ctrl       # the block selected ...
xdotool key ctrl+c            # ... copied
click 1 20 10                 # the cursor to (20, 10), a brick painted there
xdotool key ctrl+v            # the block pasted from (20, 10)
sleep 0.3
shot tools

# F1: the help card over the map view until a key.
xdotool key F1
sleep 0.5
shot tools-help
xdotool key space
sleep 0.3
[ "$(region_sig "$SHOTS/tools-help.png" 900x200+60+200)" != "$(region_sig screen 900x200+60+200)" ] ||
    fail "the help card did not show, or did not close"

open_menu
save_map
expect_eq "Map0.inf" "3 2 \r \n 2 0 \r \n" "$(inf_text "$MAPDIR/Map0.inf")"
expected=""
add() { expected+=" $1"; }
for ((r = 1; r <= 20; r++)); do
    for ((c = 1; c <= 32; c++)); do
        code=0
        if [ "$r" -eq 3 ] && { [ "$c" -eq 2 ] || [ "$c" -eq 3 ] || { [ "$c" -ge 6 ] && [ "$c" -le 8 ]; }; }; then code=1; fi
        if [ "$r" -eq 3 ] && [ "$c" -eq 20 ]; then code=2; fi
        if [ "$r" -eq 3 ] && [ "$c" -eq 21 ]; then code=1; fi
        if [ "$r" -ge 6 ] && [ "$r" -le 8 ] && [ "$c" -ge 2 ] && [ "$c" -le 5 ]; then code=1; fi
        if [ "$r" -ge 10 ] && [ "$r" -le 14 ] && [ "$c" -ge 10 ] && [ "$c" -le 14 ]; then code=1; fi
        if [ "$r" -ge 10 ] && [ "$r" -le 14 ] && [ "$c" -ge 20 ] && [ "$c" -le 24 ]; then code=1; fi
        [ "$code" -eq 0 ] || add "$c,$r=$code"
    done
done
expect_eq "cells with a code" "${expected# }" "$(nonzero_cells "$MAPDIR/Map0.nlr" 32)"
