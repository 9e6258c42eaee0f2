#!/usr/bin/env bash
# The mouse and the palette in a real window: the drawn pointer changes over a zone, a
# press on a tab pages the palette and a press on a slot chooses the code that the keyboard
# then places; a slot of a code without an object places nothing.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init palette "$@"
start_editor

# Tab zones are open rectangles: x = 128 is just left of tab 2's zone and y = 672 is the
# line between the zones of tabs 1 and 2; the pointer stays the plain one there, and turns
# into the zone pointer at (129, 680).
xdotool mousemove 128 680
wait_until 10 "the plain pointer at (128, 680), left of tab 2's zone" pointer_plain 128 680
plain=$(region_sig screen 24x24+128+680)
xdotool mousemove 129 680
wait_until 10 "the zone pointer at (129, 680), over tab 2" pointer_over_zone 129 680
shot palette-pointer
[ "$(region_sig "$SHOTS/palette-pointer.png" 24x24+129+680)" != "$plain" ] ||
    fail "the pointer looks the same over tab 2 as beside it"
xdotool mousemove 140 672
wait_until 10 "the plain pointer at (140, 672), between tabs 1 and 2" pointer_plain 140 672
note "ok: the pointer shows the zone under it"

readonly COLOUR_TAB_ACTIVE=DE7120   # the orange face of the active tab
active_share() {  # active_share N: the share (%) of the active tab's orange on tab N
    colour_share screen "30x30+129+$((641 + 32 * ($1 - 1)))" "$COLOUR_TAB_ACTIVE"
}
tab_shows_active() { [ "$(active_share "$1")" -ge 50 ]; }

# Tab 2, slot 8: code 30, the pipe cross.
click_zone 144 688      # tab 2
click_zone 689 673      # slot 8 (upper row)
park_pointer
wait_until 10 "tab 2 to show as the active tab" tab_shows_active 2
expect_eq "active orange on tab 1 after choosing tab 2 (%)" 0 "$(active_share 1)"
place                   # at (1, 1)
shot palette

# Tab 3, slot 3: code 47, which has no object; the cell at the other end of the row stays
# empty.
hold_to_edge Right
click_zone 144 720      # tab 3
click_zone 369 673      # slot 3 (upper row)
park_pointer
hold 0.6 space
wait_until 10 "the frames to run" frames_running

open_menu
save_map
expect_eq "cells with a code" "1,1=30" "$(nonzero_cells "$MAPDIR/Map0.nlr" 32)"
