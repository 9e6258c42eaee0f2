#!/usr/bin/env bash
# Saving made safe, in the real program. A shim (save_shim.cpp, given as the third argument)
# is loaded into the editor: it kills the editor right after a save has renamed the new
# "Map0.inf" into place and before "Map0.nlr" follows, and it records the texts the editor
# renders, so the error box's message can be read. Then:
#   - the folder holds the new size beside the old codes and the save's journal; the editor,
#     started again, loads the new map whole, and the folder holds the pair and nothing else;
#   - a FIFO in place of "Map0.inf" is refused at once with the error box ("I/O error 22")
#     and the map in memory stays;
#   - with the working folder removed, saving and loading both say "Invalid filename".
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
[ $# -eq 3 ] || { echo "usage: $0 MAPEDIT SHOTS_DIR SHIM" >&2; exit 1; }
SHIM=$(realpath "$3")
e2e_init save-safety "$1" "$2"
[ -f "$SHIM" ] || fail "no shim at $SHIM"

inf=$MAPDIR/Map0.inf
nlr=$MAPDIR/Map0.nlr
TEXTS=$WORK/texts.log

# The editor runs through a wrapper that loads the shim; KILL_AFTER arms the crash.
REAL_MAPEDIT=$MAPEDIT
mkdir "$WORK/bin"
MAPEDIT=$WORK/bin/mapedit
KILL_AFTER=""
write_wrapper() {
    cat >"$MAPEDIT" <<WRAPPER
#!/bin/sh
export LD_PRELOAD="$SHIM"
export MAPEDIT_SHIM_TEXT_LOG="$TEXTS"
export MAPEDIT_SHIM_KILL_AFTER="$KILL_AFTER"
exec "$REAL_MAPEDIT" "\$@"
WRAPPER
    chmod +x "$MAPEDIT"
}

restart_editor() {
    rm -f "$WORK/editor.pid" "$WORK/editor.status"
    EDITOR_ENDED_OK=0
    start_editor
}

# texts_shown TEXT: how many times the editor has rendered exactly this line.
texts_shown() { grep -cxF -- "$1" "$TEXTS" 2>/dev/null || true; }

# expect_box_says MESSAGE: the error box comes up showing MESSAGE (with its full stop).
expect_box_says() {
    local before=$1 message=$2
    expect_error_box
    wait_until 10 "the box to say \"$message\"" test "$(texts_shown "$message")" -gt "$before"
    note "ok: the box says \"$message\""
}

# --- a crash between the two renames ----------------------------------------------------------
write_map 64 40 "64,40=46 2,2=300"
cp "$inf" "$WORK/old.inf"
cp "$nlr" "$WORK/old.nlr"
KILL_AFTER=Map0.inf
write_wrapper
start_editor
place                   # a brick at (1, 1) of the editor's empty 32 x 20 map
open_menu
EDITOR_ENDED_OK=1
click_button "Сохранить карту"
wait_until 10 "the editor to be killed in the middle of the save" editor_ended
expect_eq "the editor's end" 137 "$(cat "$WORK/editor.status")"
expect_eq "Map0.inf after the crash (the new one)" "3 2 \r \n 2 0 \r \n" "$(inf_text "$inf")"
cmp -s "$nlr" "$WORK/old.nlr" || fail "Map0.nlr changed before the crash"
[ -f "$MAPDIR/.Map0.journal" ] || fail "no journal of the interrupted save"
note "ok: the crash left the new size beside the old codes, and the journal"

KILL_AFTER=""
write_wrapper
restart_editor
open_menu
click_button "Загрузить карту"
wait_until 10 "the load to mend the pair" test ! -e "$MAPDIR/.Map0.journal"
error_box_gone || fail "the load after the crash showed the error box"
expect_only_map_files
expect_eq "size of Map0.nlr once mended" 1280 "$(file_size "$nlr")"
expect_eq "cells with a code once mended" "1,1=1" "$(nonzero_cells "$nlr" 32)"
cp "$inf" "$WORK/new.inf"
cp "$nlr" "$WORK/new.nlr"
save_map
expect_pair "the loaded map saves back as the one saved at the crash" "$WORK/new.inf" "$WORK/new.nlr"
expect_only_map_files

# --- a FIFO in place of Map0.inf --------------------------------------------------------------
rm "$inf"
mkfifo "$inf"
before=$(texts_shown "I/O error 22.")
click_button "Загрузить карту"
expect_box_says "$before" "I/O error 22."
close_error_box Return
[ -p "$inf" ] || fail "the FIFO is gone"
rm "$inf"
save_map
expect_pair "after the refused load the map is still the one loaded" "$WORK/new.inf" "$WORK/new.nlr"
expect_only_map_files

# --- the working folder removed ---------------------------------------------------------------
rm -rf "$MAPDIR"
before=$(texts_shown "Invalid filename.")
click_button "Сохранить карту"
expect_box_says "$before" "Invalid filename."
close_error_box Escape
click_button "Загрузить карту"
expect_box_says "$((before + 1))" "Invalid filename."
close_error_box space
[ ! -e "$MAPDIR" ] || fail "the removed folder came back"
