#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds mapedit and starts it in the current folder, where
# it keeps "Map0.inf" and "Map0.nlr".
set -euo pipefail
here=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target mapedit
cd "$here"
exec "$root/build/mapedit"
