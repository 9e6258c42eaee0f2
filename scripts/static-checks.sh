#!/usr/bin/env bash
# clang-format, clang-tidy and cppcheck over the project's own code (clang-tidy with the
# compile commands of a build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cd "$root"
# The Windows side of the file layer is not part of this build (there are no compile commands for
# it and no <windows.h> here); the MinGW build compiles it.
sources=$(ls app/*.cpp map/*.cpp draw/*.cpp editing/*.cpp palette/*.cpp platform/*.cpp sprites/*.cpp \
    exchange/*.cpp maptool/*.cpp | grep -v '_windows\.cpp$')

echo "clang-format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "clang-tidy: $(echo "$sources" | wc -w) files"
echo "$sources" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>&1 |
    { grep -v -E '^[0-9]+ warnings? generated|^Suppressed|^Use -header-filter|^$' || true; } |
    tee "$build/clang-tidy.log"
if grep -q -E 'error:|warning:' "$build/clang-tidy.log"; then
    echo "clang-tidy found problems"
    exit 1
fi

echo "cppcheck"
# cppcheck reads no system headers, so it takes std::array elements for integers
# (CastIntegerToAddressAtReturn); clang-tidy, which does read them, covers that ground.
cppcheck --std=c++20 --language=c++ --enable=warning,performance,portability \
    --error-exitcode=1 --inline-suppr --quiet -I "$root" \
    --suppress=missingIncludeSystem --suppress=CastIntegerToAddressAtReturn $sources
echo "static checks passed"
