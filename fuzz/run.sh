#!/bin/sh
# Builds the fuzz targets with clang in build-fuzz and runs each on a copy of its seed corpus for
# the given number of seconds (default 30): the map reader on fuzz/corpus, the Tiled import on
# fuzz/tiled_corpus. Fails on any crash, hang or leak; the failing input is kept in
# build-fuzz/fuzz/artifacts/.
set -eu

seconds="${1:-30}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DMAPEDIT_FUZZ=ON -DMAPEDIT_WERROR=ON \
    -DMAPEDIT_TESTS=OFF -DMAPEDIT_BENCHMARKS=OFF -DMAPEDIT_E2E=OFF >/dev/null
ninja -C "$build" map_reader_fuzz tiled_reader_fuzz

# The targets write every input to disk; a memory-backed folder keeps that from dominating.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT INT TERM
mkdir -p "$build/fuzz/artifacts"

# target, seed folder, largest input: a full map pair is 20 KB, a full map in TMX 40 KB.
run() {
    mkdir "$corpus/$1"
    cp "$root/fuzz/$2/"* "$corpus/$1/"
    "$build/fuzz/$1" "$corpus/$1" -max_len="$3" -timeout=5 \
        -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/fuzz/artifacts/"
}
run map_reader_fuzz corpus 25000
run tiled_reader_fuzz tiled_corpus 48000
