#!/usr/bin/env bash
# Undo and the history in a real window: a painted run taken back with Ctrl+Z is not saved;
# a map left unsaved through "Выход" and one left through SIGTERM are both in the history,
# and `maptool restore` writes them back byte for byte.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init undo-history "$@"
[ -x "${MAPTOOL:-}" ] || fail "MAPTOOL does not name the built maptool (run through CTest)"
start_editor

place                                        # a brick at (1, 1)
hold_until_changed "$LINE_CELL" Down         # a few rows down
hold_until_changed "$LINE_CELL" space Right  # a run of bricks: one stroke
shot undo-history-run
# The bricks' red on the map view: one brick's worth once the run is taken back.
brick_pixels() { colour_count screen 1024x640+0+0 AC3031; }
one_brick=$(colour_count "$SHOTS/undo-history-run.png" 32x32+0+0 AC3031)
[ "$(brick_pixels)" -ge $((3 * one_brick)) ] || fail "no run of bricks painted"
only_one_brick() { [ "$(brick_pixels)" -eq "$one_brick" ]; }
xdotool key ctrl+z
wait_until 10 "Ctrl+Z to take the run back" only_one_brick
sleep 0.3                                    # a few ticks: Ctrl+Z placed nothing
shot undo-history-undone

open_menu
save_map
expect_eq "cells saved after the undo" "1,1=1" "$(nonzero_cells "$MAPDIR/Map0.nlr" 32)"
expect_eq "history after a first save" "" "$(XDG_STATE_HOME=$XDG_STATE_HOME "$MAPTOOL" history --all --json | tr -d ' \n[]')"

# One more brick, unsaved, then "Выход".
close_menu
hold_to_edge Left
place                                        # a brick at column 1 of the run's row
open_menu
click_button "Выход"
EDITOR_ENDED_OK=1
wait_until 5 "the editor to end" editor_ended
expect_eq "exit status after \"Выход\"" 0 "$(cat "$WORK/editor.status")"

listing=$("$MAPTOOL" history --all)
note "history: $listing"
expect_eq "snapshots kept" 1 "$("$MAPTOOL" history --all --json | grep -c '"reason": "discarded"')"
mkdir "$WORK/restored"
"$MAPTOOL" restore 1 --from-other-folder --dir "$WORK/restored"
cells=$(nonzero_cells "$WORK/restored/Map0.nlr" 32)
[[ $cells =~ ^1,1=1\ 1,([0-9]+)=1$ ]] || fail "restored cells [$cells], expected (1, 1) and one below"
saved=$WORK/saved
mkdir "$saved"
cp "$MAPDIR"/Map0.* "$saved"
write_map 32 20 "$cells"                      # the unsaved map as the editor writes a pair
cmp -s "$MAPDIR/Map0.inf" "$WORK/restored/Map0.inf" || fail "restored Map0.inf differs"
cmp -s "$MAPDIR/Map0.nlr" "$WORK/restored/Map0.nlr" || fail "restored Map0.nlr differs"
note "ok: the unsaved map restored byte for byte"

# Restored over the saved pair, which goes into the history in its turn.
cp "$saved"/Map0.* "$MAPDIR"
(cd "$MAPDIR" && "$MAPTOOL" restore 1)
cmp -s "$MAPDIR/Map0.nlr" "$WORK/restored/Map0.nlr" || fail "restore in the map folder differs"
expect_eq "reasons, newest first" "overwritten discarded" \
    "$("$MAPTOOL" history --all --json | sed -n 's/.*"reason": "\(.*\)".*/\1/p' | xargs)"

# SIGTERM: the editor ends as on a close command, keeping its unsaved map.
rm -f "$WORK/editor.pid" "$WORK/editor.status"
EDITOR_ENDED_OK=0
start_editor
hold_until_changed "$LINE_CELL" Right
place
EDITOR_ENDED_OK=1
kill -TERM "$EDITOR_PID"
wait_until 10 "the editor to end on SIGTERM" editor_ended
expect_eq "exit status after SIGTERM" 0 "$(cat "$WORK/editor.status")"
expect_eq "newest snapshot after SIGTERM" discarded \
    "$("$MAPTOOL" history --all --json | sed -n 's/.*"reason": "\(.*\)".*/\1/p' | head -n 1)"
