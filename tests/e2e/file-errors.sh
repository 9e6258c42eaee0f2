#!/usr/bin/env bash
# Failing file commands in the real window: a load without the pair shows the error box
# and leaves the map as it was; a save onto a write-protected file shows it and touches
# neither file; write-protected files still load. Every way of closing the box is used.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init file-errors "$@"
start_editor

inf=$MAPDIR/Map0.inf
nlr=$MAPDIR/Map0.nlr
all_cells="1,1=1 3,2=300 5,4=30 1,20=47 32,20=46"

write_map 32 20 "3,2=300 5,4=30 1,20=47 32,20=46"
cp "$inf" "$WORK/prepared.inf"
cp "$nlr" "$WORK/prepared.nlr"
open_menu
click_button "Загрузить карту"

# --- a load that fails leaves the map as it was ---------------------------------------------
rm "$inf" "$nlr"
click_button "Загрузить карту"
expect_error_box error-box
close_error_box Return
click_button "Загрузить карту"
expect_error_box
close_error_box Escape
save_map
expect_pair "after the failed loads the map is still the loaded one" \
    "$WORK/prepared.inf" "$WORK/prepared.nlr"

# --- write-protected files: saving fails and neither file changes ---------------------------
close_menu
place                   # a brick at (1, 1), where loading put the cursor: the map now differs
open_menu

# save_refused FILE CLOSE SHOT: FILE (and only it) without write bits; the save shows the
# error box (kept as SHOT if not empty), which CLOSE (a key, or "click" on OK) closes, and
# the pair stays exactly as it was.
save_refused() {
    local before
    chmod 644 "$inf" "$nlr"
    chmod 444 "$1"
    before=$(map_sig)
    click_button "Сохранить карту"
    expect_error_box "$3"
    if [ "$2" = click ]; then
        click_at 511 416    # the OK button
        wait_until 10 "the error box to close after a click on OK" error_box_gone
        menu_shown screen || fail "the menu panel went away with the error box"
        note "ok: a click on OK closed the error box, the menu stays"
    else
        close_error_box "$2"
    fi
    expect_eq "the pair after a refused save (inode, size, time)" "$before" "$(map_sig)"
    expect_pair "the refused save left the pair alone" "$WORK/prepared.inf" "$WORK/prepared.nlr"
    expect_only_map_files
}
save_refused "$inf" space save-refused
save_refused "$nlr" click ""

chmod 644 "$inf" "$nlr"
save_map
expect_eq "cells with a code once the files may be written" "$all_cells" "$(nonzero_cells "$nlr" 32)"
expect_only_map_files

# --- write-protected files still load ---------------------------------------------------------
close_menu
erase                   # the brick at (1, 1) goes; the files still hold it
open_menu
chmod 444 "$inf" "$nlr"
click_button "Загрузить карту"
sleep 1
error_box_gone || fail "loading write-protected files showed the error box"
chmod 644 "$inf" "$nlr"
save_map
expect_eq "cells with a code after loading write-protected files" "$all_cells" \
    "$(nonzero_cells "$nlr" 32)"
