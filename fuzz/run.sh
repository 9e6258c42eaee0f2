#!/bin/sh
# Builds the map reader's fuzz target with clang in build-fuzz and runs it on a copy of the seed
# corpus for the given number of seconds (default 30). Fails on any crash, hang or leak; the
# failing input is kept in build-fuzz/fuzz/artifacts/.
set -eu

seconds="${1:-30}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DMAPEDIT_FUZZ=ON -DMAPEDIT_WERROR=ON \
    -DMAPEDIT_TESTS=OFF -DMAPEDIT_BENCHMARKS=OFF -DMAPEDIT_E2E=OFF >/dev/null
ninja -C "$build" map_reader_fuzz

# The target writes every input to disk; a memory-backed folder keeps that from dominating.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT INT TERM
cp "$root/fuzz/corpus/"* "$corpus/"
mkdir -p "$build/fuzz/artifacts"

"$build/fuzz/map_reader_fuzz" "$corpus" -max_len=25000 -timeout=5 \
    -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/fuzz/artifacts/"
