#!/usr/bin/env bash
# The map files through the real window: the bytes that saving writes for a 32 x 20 and a
# 128 x 80 map, and a pair written by hand that loads and saves back unchanged, codes
# without an object included.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init files "$@"
start_editor

inf=$MAPDIR/Map0.inf
nlr=$MAPDIR/Map0.nlr

# --- a 32 x 20 map: bricks in three corners ------------------------------------------------
place                   # cell (1, 1)
hold_to_edge Right
place                   # cell (32, 1)
hold_to_edge Down
place                   # cell (32, 20)
open_menu
save_map
expect_eq "Map0.inf of a 32 x 20 map" "3 2 \r \n 2 0 \r \n" "$(inf_text "$inf")"
expect_eq "size of Map0.nlr" 1280 "$(file_size "$nlr")"
expect_eq "cells with a code" "1,1=1 32,1=1 32,20=1" "$(nonzero_cells "$nlr" 32)"
expect_eq "bytes 0 and 1 (cell 1,1)" "1 0" "$(bytes_at "$nlr" 0 2)"
expect_eq "bytes 62 and 63 (cell 32,1)" "1 0" "$(bytes_at "$nlr" 62 2)"
expect_eq "bytes 1278 and 1279 (cell 32,20)" "1 0" "$(bytes_at "$nlr" 1278 2)"
cp "$inf" "$WORK/corners.inf"
cp "$nlr" "$WORK/corners.nlr"

# Saving again at once writes the same bytes.
save_map
expect_pair "a second save writes the same pair" "$WORK/corners.inf" "$WORK/corners.nlr"

# --- a 128 x 80 map: a brick in the far corner --------------------------------------------
click_button "Новая карта 128х80"
close_menu
hold_to_edge Right Down  # the view scrolls until the cursor stops on column 128, row 80
place
open_menu
save_map
expect_eq "Map0.inf of a 128 x 80 map" "1 2 8 \r \n 8 0 \r \n" "$(inf_text "$inf")"
expect_eq "size of Map0.nlr" 20480 "$(file_size "$nlr")"
expect_eq "cells with a code" "128,80=1" "$(nonzero_cells "$nlr" 128)"
expect_eq "the last two bytes" "1 0" "$(bytes_at "$nlr" 20478 2)"

# --- a pair written by hand loads and saves back unchanged ----------------------------------
# 300 and 47 have no object, 46 is the last code that has one; 300 is stored as 44, 1.
write_map 32 20 "3,2=300 5,4=30 1,20=47 32,20=46"
expect_eq "bytes of code 300 at cell (3, 2)" "44 1" "$(bytes_at "$nlr" 68 2)"
cp "$inf" "$WORK/prepared.inf"
cp "$nlr" "$WORK/prepared.nlr"
click_button "Загрузить карту"
save_map
expect_pair "the loaded pair is saved back unchanged" "$WORK/prepared.inf" "$WORK/prepared.nlr"
