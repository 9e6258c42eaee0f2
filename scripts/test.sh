#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds mapedit and runs every test: first the static checks
# (so a formatting slip fails in seconds), then the unit tests, the picture checks and the
# real-window tests under Xvfb, the Debian package (contents, lintian, installed into a scratch
# root), the unit tests again built with AddressSanitizer and
# UndefinedBehaviorSanitizer, the map reader's fuzzer, the monkey soak, and the Windows build
# with its tests under Wine. Every build here treats compiler warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)

echo "== configure"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAPEDIT_WERROR=ON \
    -DMAPEDIT_TESTS=ON -DMAPEDIT_BENCHMARKS=ON -DMAPEDIT_E2E=ON

# The static checks read the compile commands of the configured build, not its objects.
# (The whole list is read: grep -q would close the pipe early, and pipefail would take ninja's
# SIGPIPE for "no such target".)
if cmake --build build --target help | grep static-checks > /dev/null; then
    echo "== static checks"
    cmake --build build --target static-checks
fi

echo "== build and test"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== the Debian package: build, contents, lintian, installed into a scratch root"
cmake --build build --target package
bash packaging/check-package.sh build

echo "== unit tests with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMAPEDIT_SANITIZE=ON \
    -DMAPEDIT_WERROR=ON -DMAPEDIT_E2E=OFF -DMAPEDIT_BENCHMARKS=OFF
cmake --build build-asan -j "$jobs" --target model_tests draw_tests mapedit_tests exchange_tests
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan -L unit --output-on-failure -j "$jobs"

if [ -f fuzz/run.sh ]; then
    echo "== fuzzing the map reader and the Tiled import"
    bash fuzz/run.sh "${MAPEDIT_FUZZ_SECONDS:-30}"
fi

if [ -f tests/e2e/soak.sh ]; then
    echo "== monkey soak in a real window"
    bash tests/e2e/soak.sh build/mapedit "${MAPEDIT_SOAK_SECONDS:-180}"
fi

echo "== the Windows build: mapedit.exe, maptool.exe and their tests under Wine"
# The Wine server the tests keep running for one another ends with this script, whatever the
# outcome, so that nothing of the run is left holding its output open.
wine_prefix=${WINEPREFIX:-${MAPEDIT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mapedit-windows}/wine}
trap 'WINEPREFIX=$wine_prefix wineserver -k >/dev/null 2>&1 || true' EXIT
bash scripts/windows.sh test

echo "== all tests passed"
