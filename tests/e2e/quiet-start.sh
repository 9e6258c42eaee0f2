#!/usr/bin/env bash
# The editor started the way a desktop session without a locale starts it (LANG unset) on a
# machine without sound: the window's legacy title (WM_NAME) reads "Редактор карт", and nothing
# is printed, neither at start nor when the first beep (erasing an object) opens the sound
# output, nor at the end.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init quiet-start "$@"
command -v xprop >/dev/null || fail "xprop is missing (scripts/setup.sh installs it)"
unset LANG LANGUAGE LC_ALL LC_CTYPE LC_MESSAGES
start_editor

# xprop prints a title it cannot show in its own locale with escapes, so it reads in a UTF-8 one.
title() {  # title PROPERTY: the property's value as xprop shows it
    LC_ALL=C.UTF-8 xprop -id "$EDITOR_WINDOW" "$1" | sed -n 's/^[^=]*= //p'
}
expect_eq "WM_NAME" '"Редактор карт"' "$(title WM_NAME)"
expect_eq "_NET_WM_NAME" '"Редактор карт"' "$(title _NET_WM_NAME)"
expect_eq "output at start" "" "$(cat "$WORK/editor.log")"

# Place an object and erase it: the erase beeps, the first beep opens the sound output.
place
erase
sleep 0.5
expect_eq "output after the first beep" "" "$(cat "$WORK/editor.log")"

open_menu
click_button "Выход"
EDITOR_ENDED_OK=1
wait_until 10 "the editor to end" editor_ended
expect_eq "exit status" 0 "$(cat "$WORK/editor.status")"
expect_eq "output at the end" "" "$(cat "$WORK/editor.log")"
