#!/usr/bin/env bash
# Times the whole maptool program on a full 128 x 80 map, as a user runs it: start, decoding the
# pictures, reading and writing files. Prints the median of N runs of each command in ms.
# Usage: bench/maptool.sh [path/to/maptool] [runs]
set -euo pipefail
maptool=$(realpath "${1:-build/maptool/maptool}")
runs=${2:-21}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The full map of the benchmarks: every cell an object, the codes cycling through 1..46.
printf '128\r\n80\r\n' > Map0.inf
python3 -c '
import struct, sys
sys.stdout.buffer.write(b"".join(struct.pack("<H", 1 + i % 46) for i in range(128 * 80)))
' > Map0.nlr
"$maptool" export full.tmx
"$maptool" export full.tmj

# Prints "wall cpu": the medians of N runs, in ms (cpu: user + system).
medians() {
    local walls=() cpus=() line
    local TIMEFORMAT='%3R %3U %3S'
    for _ in $(seq "$runs"); do
        line=$({ time "$@" > /dev/null 2>&1; } 2>&1)
        read -r real user sys <<< "$line"
        walls+=("$real")
        cpus+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')")
    done
    local wall cpu
    wall=$(printf '%s\n' "${walls[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] * 1000 }')
    cpu=$(printf '%s\n' "${cpus[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] * 1000 }')
    printf '%8.0f ms %8.0f ms' "$wall" "$cpu"
}

printf '%-36s %11s %11s\n' "command (full 128 x 80 map)" "wall" "cpu"
for command in "render full.png" "render full.png --grid" "export full.tmx --force" \
    "export full.tmj --force" "import full.tmx" "import full.tmj" "info"; do
    # shellcheck disable=SC2086 # the command's words are meant to split
    printf '%-36s %s\n' "maptool $command" "$(medians "$maptool" $command)"
done
