#!/usr/bin/env bash
# Without a display the editor does not start: a clear message on standard error, status 1,
# and no crash (a crash would give a status above 128).
set -uo pipefail
mapedit=$(realpath "$1")
out=$(cd "$(mktemp -d)" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
    timeout 20 "$mapedit" 2>&1 >/dev/null)
status=$?
message=$(printf '%s\n' "$out" | grep '^mapedit:' || true)
if [ "$status" -ne 1 ]; then
    echo "no-display: FAIL: exit status $status, expected 1; output: $out"
    exit 1
fi
case $message in
*"cannot open the display"*) echo "no-display: passed ($message)" ;;
*)
    echo "no-display: FAIL: no message about the display; output: $out"
    exit 1
    ;;
esac
