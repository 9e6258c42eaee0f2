#!/usr/bin/env bash
# The installed editor: `cmake --install` puts the binary, the desktop entry and the icon under
# a prefix, and the installed binary runs from a folder of its own, far from the source tree,
# with its pictures inside it: it draws its panel, saves a map there and ends cleanly.
#   install.sh MAPEDIT SHOTS_DIR BUILD_DIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
build=$3
e2e_init install "$1" "$2"

prefix=$WORK/prefix
cmake --install "$build" --prefix "$prefix" >"$WORK/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$WORK/install.log")"
for file in bin/mapedit share/applications/mapedit.desktop \
    share/icons/hicolor/64x64/apps/mapedit.png; do
    [ -f "$prefix/$file" ] || fail "$file was not installed"
done
grep -q '^Exec=mapedit$' "$prefix/share/applications/mapedit.desktop" ||
    fail "the desktop entry does not start mapedit"
note "ok: binary, desktop entry and icon installed"

MAPEDIT=$prefix/bin/mapedit
start_editor                  # in a fresh map folder: nothing of the build tree around
place
open_menu
save_map
expect_eq "Map0.inf written by the installed editor" "3 2 \r \n 2 0 \r \n" "$(inf_text "$MAPDIR/Map0.inf")"
expect_eq "bytes 0 and 1 of Map0.nlr" "1 0" "$(bytes_at "$MAPDIR/Map0.nlr" 0 2)"
click_button "Выход"
EDITOR_ENDED_OK=1
wait_until 5 "the installed editor to end" editor_ended
expect_eq "exit status after \"Выход\"" 0 "$(cat "$WORK/editor.status")"
