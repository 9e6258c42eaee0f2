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

median_ms() {
    local times=() start end
    for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        "$@" > /dev/null
        end=$(date +%s%N)
        times+=($(((end - start) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%.1f", t[int((NR + 1) / 2)] / 1000 }'
}

printf '%-36s %8s\n' "command (full 128 x 80 map)" "median"
printf '%-36s %6s ms\n' "maptool render full.png" "$(median_ms "$maptool" render full.png)"
printf '%-36s %6s ms\n' "maptool render full.png --grid" "$(median_ms "$maptool" render full.png --grid)"
printf '%-36s %6s ms\n' "maptool export full.tmx --force" "$(median_ms "$maptool" export full.tmx --force)"
printf '%-36s %6s ms\n' "maptool export full.tmj --force" "$(median_ms "$maptool" export full.tmj --force)"
printf '%-36s %6s ms\n' "maptool import full.tmx" "$(median_ms "$maptool" import full.tmx)"
printf '%-36s %6s ms\n' "maptool import full.tmj" "$(median_ms "$maptool" import full.tmj)"
printf '%-36s %6s ms\n' "maptool info" "$(median_ms "$maptool" info)"
