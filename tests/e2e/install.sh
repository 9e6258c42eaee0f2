#!/usr/bin/env bash
# The installed editor: `cmake --install` puts the binary, the desktop entry, the AppStream
# metainfo and the icons under a prefix, where the desktop and AppStream validators accept
# them; the installed binary runs from a folder of its own, far from the source tree, with
# its pictures inside it: it draws its panel, saves a map there and ends cleanly.
#   install.sh MAPEDIT SHOTS_DIR BUILD_DIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
build=$3
e2e_init install "$1" "$2"
for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

prefix=$WORK/prefix
cmake --install "$build" --prefix "$prefix" >"$WORK/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$WORK/install.log")"
desktop=share/applications/local.mapedit.mapedit.desktop
metainfo=share/metainfo/local.mapedit.mapedit.metainfo.xml
for file in bin/mapedit $desktop $metainfo; do
    [ -f "$prefix/$file" ] || fail "$file was not installed"
done
for size in 48 64 128 256; do
    icon=share/icons/hicolor/${size}x$size/apps/mapedit.png
    [ -f "$prefix/$icon" ] || fail "$icon was not installed"
    expect_eq "size of $icon" "${size}x$size" "$(identify -format '%wx%h' "$prefix/$icon")"
done
grep -q '^Exec=mapedit %f$' "$prefix/$desktop" || fail "the desktop entry does not start mapedit on a folder"
grep -q '^Icon=mapedit$' "$prefix/$desktop" || fail "the desktop entry does not show the icon"
# Clean means no errors, no warnings and no hints either.
report=$(desktop-file-validate "$prefix/$desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate has remarks: $report"
appstreamcli validate --no-net "$prefix/$metainfo" >"$WORK/appstream.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$WORK/appstream.log")"
# The installed tree as a whole: the metainfo finds its desktop entry and its icons.
appstreamcli validate-tree --no-net "$prefix" >"$WORK/appstream-tree.log" 2>&1 ||
    fail "appstreamcli validate-tree: $(cat "$WORK/appstream-tree.log")"
note "ok: binary, desktop entry, metainfo and icons installed and valid"

MAPEDIT=$prefix/bin/mapedit
# Started elsewhere and given the fresh map folder (nothing of the build tree around): the
# editor works in that folder.
EDITOR_FOLDER_ARG=1 start_editor
place
open_menu
save_map
expect_eq "Map0.inf written by the installed editor" "3 2 \r \n 2 0 \r \n" "$(inf_text "$MAPDIR/Map0.inf")"
expect_eq "bytes 0 and 1 of Map0.nlr" "1 0" "$(bytes_at "$MAPDIR/Map0.nlr" 0 2)"
[ ! -e "$WORK/Map0.inf" ] || fail "the editor saved in the folder it was started from"
click_button "Выход"
EDITOR_ENDED_OK=1
wait_until 5 "the installed editor to end" editor_ended
expect_eq "exit status after \"Выход\"" 0 "$(cat "$WORK/editor.status")"
