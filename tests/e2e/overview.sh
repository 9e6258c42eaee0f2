#!/usr/bin/env bash
# The overview in a real window: a full 128 x 80 level is loaded, Tab shows all of it in the
# map view (kept as a screenshot, the README's), a click in it takes the cursor to a far
# cell, Tab brings the normal view back, and a brick placed there is in the saved file.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init overview "$@"

readonly W=128 H=80
declare -a code=()
set_cell() { code[($2 - 1) * W + $1 - 1]=$3; }  # set_cell COLUMN ROW CODE
set_run() {                                      # set_run CODE ROW FIRST LAST
    local c
    for ((c = $3; c <= $4; c++)); do set_cell "$c" "$2" "$1"; done
}
set_column() {                                   # set_column CODE COLUMN FIRST LAST
    local r
    for ((r = $3; r <= $4; r++)); do set_cell "$2" "$r" "$1"; done
}

# A level of eight storeys in a concrete shell: brick floors with gaps, ladders between
# them, iron pillars, pipes and cables, traps, enemies and treasures, two players at the top.
set_run 3 1 1 $W; set_run 3 $H 1 $W; set_column 3 1 1 $H; set_column 3 $W 1 $H
for ((floor = 10; floor < H; floor += 10)); do
    gap=$(((floor * 7) % 90 + 15))
    set_run 1 "$floor" 2 $((gap - 1)); set_run 1 "$floor" $((gap + 4)) $((W - 1))
    ladder=$(((floor * 13) % 100 + 10))
    set_column 2 "$ladder" $((floor - 9)) $((floor - 1))
    set_column 2 $((W - ladder)) "$((floor + 1))" $((floor + 9))
    set_column 4 $(((floor * 5) % 40 + 40)) $((floor - 4)) $((floor - 1))
    set_run 12 $((floor - 1)) $((gap + 8)) $((gap + 11))
    set_cell $(((floor * 11) % 110 + 8)) $((floor - 1)) 41
    set_cell $(((floor * 17) % 110 + 9)) $((floor - 1)) 40
    set_cell $(((floor * 23) % 110 + 6)) $((floor - 1)) 19
    set_cell $(((floor * 29) % 110 + 7)) $((floor - 1)) 20
    set_run 9 $((floor - 6)) $(((floor * 3) % 60 + 50)) $(((floor * 3) % 60 + 62))
    ledge=$(((floor * 37) % 70 + 20))
    set_run 4 $((floor - 4)) "$ledge" $((ledge + 6)); set_cell $((ledge + 3)) $((floor - 5)) 7
    set_run 5 $((floor - 1)) $(((floor * 19) % 100 + 12)) $(((floor * 19) % 100 + 14))
    set_cell $(((floor * 31) % 110 + 5)) $((floor - 1)) 18
    set_cell $(((floor * 41) % 110 + 11)) $((floor - 1)) 6
    set_cell $(((floor * 43) % 110 + 13)) $((floor - 3)) 15
    set_cell $(((floor * 47) % 110 + 9)) $((floor - 1)) 38
    set_column 16 $(((floor * 53) % 100 + 14)) $((floor - 3)) $((floor - 1))
    set_cell $(((floor * 59) % 100 + 14)) $((floor + 1)) 14
done
set_run 3 40 2 30; set_run 17 39 5 12; set_cell 20 39 31; set_cell 110 69 32
set_run 23 75 20 40; set_column 24 41 72 79; set_cell 60 77 8; set_cell 61 77 8
set_cell 4 9 36; set_cell 6 9 37; set_cell 126 79 42; set_cell 125 79 33
set_cell 64 45 47; set_cell 66 45 300   # codes with no picture: markers
readonly CLICK_COLUMN=100 CLICK_ROW=55
[ -z "${code[(CLICK_ROW - 1) * W + CLICK_COLUMN - 1]:-}" ] || fail "the clicked cell is not empty"

printf '%d\r\n%d\r\n' $W $H >"$MAPDIR/Map0.inf"
bytes="" cell=""
for ((i = 0; i < W * H; i++)); do
    v=${code[i]:-0}
    printf -v cell '\\x%02x\\x%02x' $((v & 255)) $((v >> 8))
    bytes+=$cell
done
printf '%b' "$bytes" >"$MAPDIR/Map0.nlr"
expect_eq "size of the level's Map0.nlr" $((2 * W * H)) "$(file_size "$MAPDIR/Map0.nlr")"
cp "$MAPDIR/Map0.inf" "$WORK/expected.inf"
cp "$MAPDIR/Map0.nlr" "$WORK/expected.nlr"

start_editor
open_menu
click_button "Загрузить карту"
error_box_gone || fail "the level did not load"
close_menu
wait_until 10 "the load's notice to pass" notice_gone

# The overview: 8 pixels a cell, the white frame of the normal view at the top left; its
# right edge is looked for, the left one lies on the concrete wall when the view is at 0.
readonly WHITE=FFFEFF  # white as it reaches the 24-bit screen
frame_at() {  # frame_at LEFT TOP: the frame of a view whose top-left corner is there
    [ "$(colour_count screen "4x100+$(($1 + 32 * 8 - 2))+$(($2 + 30))" "$WHITE")" -ge 150 ]
}
frame_at 0 0 && fail "a white frame in the normal view before Tab"
xdotool key Tab
wait_until 10 "the overview's frame at the top left" frame_at 0 0
sleep 0.3
shot overview

# All of the level is there: the concrete of column 128 runs down the right edge, 8 pixels
# to a cell, the same in every row between the top and bottom walls.
screen=$SHOTS/overview.png
wall=$(region_sig "$screen" "8x8+1016+8")
for row in 2 11 40 79; do
    expect_eq "column 128, row $row in the overview" "$wall" \
        "$(region_sig "$screen" "8x8+1016+$(((row - 1) * 8))")"
done
[ "$(region_sig "$screen" "8x8+$((99 * 8))+$((54 * 8))")" != "$wall" ] ||
    fail "an empty cell looks like the wall"
[ "$(colour_count "$screen" 1024x128+0+640 "$COLOUR_PANEL")" -ge 40000 ] ||
    fail "the tool panel is not there under the overview"

# A click on cell (100, 55) takes the cursor there; the frame moves to the view around it.
click_at $(((CLICK_COLUMN - 1) * 8 + 4)) $(((CLICK_ROW - 1) * 8 + 4))
park_pointer
scroll_x=$((CLICK_COLUMN - 1 - 16)) scroll_y=$((CLICK_ROW - 1 - 10))
wait_until 10 "the frame around the clicked cell" frame_at $((scroll_x * 8)) $((scroll_y * 8))
shot overview-clicked

# Back in the normal view the backdrop moves again; a brick goes into the clicked cell.
xdotool key Tab
wait_until 10 "the normal view" frames_running
place
shot overview-placed
open_menu
save_map
printf '\x01\x00' | dd of="$WORK/expected.nlr" bs=1 \
    seek=$((2 * ((CLICK_ROW - 1) * W + CLICK_COLUMN - 1))) conv=notrunc status=none
expect_pair "the level with a brick in cell ($CLICK_COLUMN, $CLICK_ROW)" \
    "$WORK/expected.inf" "$WORK/expected.nlr"
