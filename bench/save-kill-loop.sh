#!/usr/bin/env bash
# By hand, not in CI: kills a loop of saves at random moments and judges every kill.
#
#   bench/save-kill-loop.sh [KILLS] [FOLDER_PARENT]
#
# A program (bench/save_kill_loop.cpp, compiled here with the map-file sources) saves a
# 32 x 20 and a 128 x 80 map in turn into a fresh folder on a tmpfs (/dev/shm by default);
# after a random 1..25 ms it gets SIGKILL. Then a fresh load must give one of the two maps
# exactly ("mismatched" counts those that do not), and kills that caught the pair between its
# two renames are counted (the load mends those). After all the kills one more save must leave
# nothing but the pair ("leftovers" counts the rest). Exit status 0 when both counts are 0.
set -euo pipefail

kills=${1:-1000}
parent=${2:-/dev/shm}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "$parent/mapedit-kill-loop.XXXXXX")
saver=""
cleanup() {
    if [ -n "$saver" ]; then kill -KILL "$saver" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

"${CXX:-c++}" -std=c++20 -O2 -I"$root" "$root/bench/save_kill_loop.cpp" \
    "$root/map/map_files.cpp" "$root/map/map_save.cpp" -o "$work/save_kill_loop"
folder=$work/map
mkdir "$folder"

mismatched=0 between=0 small=0 large=0 none=0
for ((i = 1; i <= kills; i++)); do
    "$work/save_kill_loop" save "$folder" &
    saver=$!
    sleep "0.$(printf '%03d' $((RANDOM % 25 + 1)))"
    kill -KILL "$saver" 2>/dev/null || true
    wait "$saver" 2>/dev/null || true
    saver=""
    read -r disk loaded < <("$work/save_kill_loop" check "$folder")
    [ "$disk" = mixed ] && between=$((between + 1))
    case $loaded in
    small) small=$((small + 1)) ;;
    large) large=$((large + 1)) ;;
    none) none=$((none + 1)) ;;
    *) mismatched=$((mismatched + 1)); echo "kill $i: $loaded (on disk: $disk)" ;;
    esac
done
extra=$("$work/save_kill_loop" final "$folder")
leftovers=$(printf '%s' "$extra" | grep -c . || true)
[ -n "$extra" ] && printf 'left beside the pair:\n%s\n' "$extra"

echo "kills: $kills on $(stat -f -c %T "$parent")"
echo "loads after a kill: small map $small, large map $large, no pair yet $none"
echo "kills between the two renames (mended by the next load): $between"
echo "mismatched pairs: $mismatched"
echo "leftovers after the next save: $leftovers"
[ "$mismatched" -eq 0 ] && [ "$leftovers" -eq 0 ]
