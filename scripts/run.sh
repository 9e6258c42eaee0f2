#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds mapedit and maptool and starts the editor in the
# current folder (or in the folder given: `bash scripts/run.sh ~/levels/castle`), where it keeps
# "Map0.inf" and "Map0.nlr". maptool stays in the build folder; the line printed says where.
# To have both on the PATH, install the Debian package (see the README).
set -euo pipefail
here=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target mapedit maptool
echo "run.sh: maptool is $root/build/maptool/maptool"
cd "$here"
exec "$root/build/mapedit" "$@"
