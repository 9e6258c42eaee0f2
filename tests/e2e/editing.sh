#!/usr/bin/env bash
# Keyboard editing in a real window: the cell cursor walks, is stopped by the map's edges,
# places bricks (the object chosen at start) and erases one; the saved "Map0.nlr" and a
# screenshot show the objects where they were put.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init editing "$@"
start_editor

hold_until_changed "$LINE_CELL" Right Down   # a few cells down and to the right
hold_to_edge Left                            # column 1 of that row
place                                        # brick A at column 1
hold_until_changed "$LINE_CELL" Right        # a few cells to the right
place                                        # brick B
hold_to_edge Right                           # column 32
place                                        # brick C at column 32
hold_to_edge Left                            # back over B onto A
erase                                        # A goes
hold_to_edge Right                           # the cursor rests on C
shot editing

open_menu
save_map
expect_eq "Map0.inf" "3 2 \r \n 2 0 \r \n" "$(inf_text "$MAPDIR/Map0.inf")"
expect_eq "size of Map0.nlr" 1280 "$(file_size "$MAPDIR/Map0.nlr")"

# Two bricks are left on one row: B somewhere inside it and C in column 32; A's cell in
# column 1 is empty again.
cells=$(nonzero_cells "$MAPDIR/Map0.nlr" 32)
note "cells with a code: $cells"
[[ $cells =~ ^([0-9]+),([0-9]+)=1\ 32,([0-9]+)=1$ ]] ||
    fail "expected two bricks, one inside a row and one in its column 32; found [$cells]"
col_b=${BASH_REMATCH[1]} row=${BASH_REMATCH[2]}
expect_eq "row of the brick in column 32" "$row" "${BASH_REMATCH[3]}"
[ "$row" -ge 2 ] || fail "the cursor did not go down before the first brick (row $row)"
if [ "$col_b" -lt 2 ] || [ "$col_b" -gt 31 ]; then fail "brick B in column $col_b, expected 2..31"; fi

# The screenshot: B and C show the same picture inside their cells (C under the cursor's
# frame, whose inside is clear), A's cell shows none of it, and the cursor's yellow frame
# is drawn over C, not over B.
screen=$SHOTS/editing.png
y=$(((row - 1) * 32))
inside() { region_sig "$screen" "20x20+$((($1 - 1) * 32 + 6))+$((y + 6))"; }
expect_eq "picture inside C's cell (same as inside B's)" "$(inside "$col_b")" "$(inside 32)"
[ "$(inside 1)" != "$(inside "$col_b")" ] || fail "A's erased cell still shows a brick"
[ "$(colour_count "$screen" "32x32+992+$y" "$COLOUR_CURSOR")" -ge 64 ] ||
    fail "no cursor frame over C at column 32, row $row"
expect_eq "cursor yellow over B's cell (pixels)" 0 \
    "$(colour_count "$screen" "32x32+$(((col_b - 1) * 32))+$y" "$COLOUR_CURSOR")"

# Quick taps, each pressed and let go well within one 50 ms frame, still act once each: two
# taps of Left move two cells, a tap of Z places one brick there.
close_menu
for key in Left Left z; do
    xdotool key --delay 0 "$key"
    sleep 0.3
done
open_menu
save_map
cells=$(nonzero_cells "$MAPDIR/Map0.nlr" 32)
note "cells after the taps: $cells"
[ "$col_b" -eq 30 ] || expect_eq "bricks after two taps left and a tap of Z" \
    "$col_b,$row=1 30,$row=1 32,$row=1" "$cells"
