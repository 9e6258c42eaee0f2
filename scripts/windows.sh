#!/usr/bin/env bash
# Cross-compiles mapedit and maptool for 64-bit Windows on Debian 12, and runs the Windows test
# programs under Wine.
#
#   bash scripts/windows.sh          the packages, the libraries, the programs and the zip
#   bash scripts/windows.sh libs     the packages and the libraries only
#   bash scripts/windows.sh test     also builds the test programs and runs them under Wine
#   bash scripts/windows.sh wine     builds nothing: runs under Wine the test programs that are
#                                    in build-windows/ now, artgen's reproduction check and the
#                                    editor in a real window (tests/wine/editing.sh)
#   bash scripts/windows.sh startup  builds nothing: mapedit.exe's start-up time under Wine
#                                    (bench/wine_startup.py, the median of 5 starts)
#
# The libraries the project uses are built from Debian's own source packages, at the versions
# pinned below, as static libraries into a cache folder outside the repository, keyed by those
# versions: a second run reuses them. The programs then link statically and import only
# Windows' own DLLs.
#
# Environment: MAPEDIT_WINDOWS_CACHE (default ${XDG_CACHE_HOME:-$HOME/.cache}/mapedit-windows),
# JOBS (default: the number of cores). Needs root, or sudo, while a package is missing.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
toolchain=$repo/cmake/mingw-w64.cmake
build_dir=$repo/build-windows
jobs=${JOBS:-$(nproc)}
mode=${1:-all}

# --- what is pinned -----------------------------------------------------------------------------
# Debian source package = version, from bookworm's main archive (its point releases included;
# the security archive is not reachable from the build machines). A point release that replaces
# one of these versions removes it from the archive: apt-get source then fails with its name,
# and the pin moves to the new version (a new cache key).
pins=(
  libzstd=1.5.4+dfsg2-5
  libpng1.6=1.6.39-2+deb12u5
  freetype=2.12.1+dfsg-5+deb12u4
  libsdl2=2.26.5+dfsg-1
  libsdl2-ttf=2.20.1+dfsg-2
  googletest=1.12.1-0.2
  pugixml=1.13-0.2
  nlohmann-json3=3.11.2-2
  cli11=2.1.2+ds-1
)
# Raised when the way the libraries are built changes, so that a cache built the old way is
# not reused.
recipe=2

packages=(
  g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
  wine wine64 xvfb xdotool imagemagick python3
  cmake ninja-build pkg-config dpkg-dev
)

cache_root=${MAPEDIT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mapedit-windows}
key=$( (printf '%s\n' "${pins[@]}"; echo "recipe=$recipe") | sha256sum | cut -c1-16)
prefix=$cache_root/$key

log() { echo "windows.sh: $*" >&2; }
now() { date +%s; }

# --- the Debian packages ------------------------------------------------------------------------
install_packages() {
  local missing=() p
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return
  log "installing ${missing[*]}"
  local sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# --- the sources --------------------------------------------------------------------------------
# A private apt configuration with deb-src entries: the machine's own sources and package lists
# stay as they are.
apt_dir=$cache_root/apt
apt_opts=(
  -o Dir::Etc::sourcelist=/dev/null
  -o "Dir::Etc::sourceparts=$apt_dir"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
  # The folders are the caller's own: no switch to the _apt user for the downloads.
  -o "APT::Sandbox::User=$(id -un)"
)

prepare_apt() {
  mkdir -p "$apt_dir/lists/partial"
  cat >"$apt_dir/debian-src.sources" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt-get "${apt_opts[@]}" update -qq
}

# Fetches and unpacks (with Debian's patches) one pinned source package into $work/src/NAME and
# prints the folder of the unpacked tree.
fetch_source() {
  local pin=$1 name=${1%%=*}
  local dir=$work/src/$name
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && apt-get "${apt_opts[@]}" source -qq "$pin" >"$dir.log" 2>&1) || {
    log "cannot fetch the source package $pin (see $dir.log)"
    cat "$dir.log" >&2
    exit 1
  }
  find "$dir" -mindepth 1 -maxdepth 1 -type d
}

# --- the licences -------------------------------------------------------------------------------
# What is linked into the programs (googletest only into the tests): each library's name in the
# zip, the source package it is built from and the upstream files that hold its licence. The zip
# carries licenses/NAME.txt for each: those files, then the package's debian/copyright, which also
# names the holders of the code each library bundles.
licensed=(
  "zstd libzstd LICENSE"
  "libpng libpng1.6 LICENSE"
  "freetype freetype LICENSE.TXT docs/FTL.TXT"
  "SDL2 libsdl2 LICENSE.txt"
  "SDL2_ttf libsdl2-ttf LICENSE.txt"
  "pugixml pugixml LICENSE.md"
  "nlohmann-json nlohmann-json3 LICENSE.MIT"
  "CLI11 cli11 LICENSE"
)
# The libraries that come built in Debian's MinGW packages: zlib, and the MinGW-w64 runtime (the
# C runtime's start-up code, winpthreads). Debian's copyright file of the package is the text.
system_licensed=(
  "zlib /usr/share/doc/libz-mingw-w64/copyright"
  "mingw-w64-runtime /usr/share/doc/mingw-w64-x86-64-dev/copyright"
)
license_dir=$prefix/share/mapedit-licenses

# Keeps the licence text of the library built from source package $1, unpacked in $2 (nothing for
# a package that is not linked into the programs).
keep_license() {
  local package=$1 src=$2 entry name pkg files file
  for entry in "${licensed[@]}"; do
    read -r name pkg files <<<"$entry"
    [ "$pkg" = "$package" ] || continue
    mkdir -p "$license_dir"
    {
      for file in $files; do
        cat "$src/$file"
        printf '\n'
      done
      printf -- "-----\nDebian's copyright file of the source package %s:\n\n" "$package"
      cat "$src/debian/copyright"
    } >"$license_dir/$name.txt"
  done
}

keep_system_licenses() {
  local entry name file
  mkdir -p "$license_dir"
  for entry in "${system_licensed[@]}"; do
    read -r name file <<<"$entry"
    cp "$file" "$license_dir/$name.txt"
  done
}

# A cache built before the licences were kept: fetch the source packages once more for their
# licence files alone, without building anything again.
gather_licenses() {
  [ -f "$license_dir/.complete" ] && return
  log "fetching the libraries' licence texts for the cache $prefix"
  work=$cache_root/work-$key-licenses
  rm -rf "$work" && mkdir -p "$work/src"
  prepare_apt
  local entry name pkg files src
  for entry in "${licensed[@]}"; do
    read -r name pkg files <<<"$entry"
    src=$(src_of "$pkg")
    keep_license "$pkg" "$src"
    rm -rf "$work/src/$pkg"
  done
  keep_system_licenses
  touch "$license_dir/.complete"
  rm -rf "$work"
}

# --- the libraries ------------------------------------------------------------------------------
# Configures, builds and installs one CMake project into the prefix, as a static library.
build_cmake() {
  local name=$1 src=$2
  shift 2
  local build=$work/build/$name
  log "building $name"
  if ! {
    cmake -G Ninja -S "$src" -B "$build" \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DMAPEDIT_WINDOWS_PREFIX="$prefix" \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
      "$@" >"$build.log" 2>&1 &&
      nice cmake --build "$build" -j "$jobs" >>"$build.log" 2>&1 &&
      cmake --install "$build" >>"$build.log" 2>&1
  }; then
    log "$name failed; the end of $build.log:"
    tail -40 "$build.log" >&2
    exit 1
  fi
}

src_of() {
  local pin
  for pin in "${pins[@]}"; do
    if [ "${pin%%=*}" = "$1" ]; then
      fetch_source "$pin"
      return
    fi
  done
  log "no pin for $1"
  exit 1
}

# SDL2_ttf's CMake build installs no pkg-config file for a static library; the project finds it
# with pkg-config.
write_sdl2_ttf_pc() {
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/SDL2_ttf.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: SDL2_ttf
Description: TrueType font library for SDL2 (static, without HarfBuzz)
Version: $(pin_upstream libsdl2-ttf)
Requires: sdl2 >= 2.0.10
Requires.private: freetype2
Libs: -L\${libdir} -lSDL2_ttf
Cflags: -I\${includedir}/SDL2
EOF
}

pin_upstream() {
  local pin
  for pin in "${pins[@]}"; do
    if [ "${pin%%=*}" = "$1" ]; then
      local v=${pin#*=}
      v=${v%-*}
      echo "${v%%+*}"
      return
    fi
  done
}

build_libraries() {
  if [ -f "$prefix/.complete" ]; then
    log "libraries from the cache: $prefix"
    gather_licenses
    return
  fi
  local start
  start=$(now)
  # A folder without the mark is the rest of a build that stopped: start again.
  rm -rf "$prefix"
  mkdir -p "$prefix"
  work=$cache_root/work-$key
  rm -rf "$work" && mkdir -p "$work/src" "$work/build"
  prepare_apt

  local src
  src=$(src_of libzstd)
  keep_license libzstd "$src"
  build_cmake zstd "$src/build/cmake" \
    -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_STATIC=ON -DZSTD_BUILD_PROGRAMS=OFF \
    -DZSTD_BUILD_TESTS=OFF
  src=$(src_of libpng1.6)
  keep_license libpng1.6 "$src"
  build_cmake libpng "$src" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DSKIP_INSTALL_PROGRAMS=ON
  src=$(src_of freetype)
  keep_license freetype "$src"
  build_cmake freetype "$src" \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON
  src=$(src_of libsdl2)
  keep_license libsdl2 "$src"
  build_cmake sdl2 "$src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  src=$(src_of libsdl2-ttf)
  keep_license libsdl2-ttf "$src"
  build_cmake sdl2_ttf "$src" \
    -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
  write_sdl2_ttf_pc
  src=$(src_of googletest)
  build_cmake googletest "$src" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  src=$(src_of pugixml)
  keep_license pugixml "$src"
  build_cmake pugixml "$src" -DPUGIXML_BUILD_TESTS=OFF
  src=$(src_of nlohmann-json3)
  keep_license nlohmann-json3 "$src"
  build_cmake nlohmann_json "$src" -DJSON_BuildTests=OFF -DJSON_Install=ON
  src=$(src_of cli11)
  keep_license cli11 "$src"
  build_cmake cli11 "$src" \
    -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF

  keep_system_licenses
  touch "$license_dir/.complete"
  printf '%s\n' "${pins[@]}" "recipe=$recipe" >"$prefix/.complete"
  rm -rf "$work"
  log "libraries built in $(($(now) - start)) s: $prefix"
}

# --- the project --------------------------------------------------------------------------------
# Every program, the tests' too, lands in build-windows/ itself, as programs beside each other on
# Windows do.
configure_project() {
  # The cache of a configure against other libraries (another key) names their files: start anew.
  local fresh=() stamp=$build_dir/.mapedit-windows-prefix werror=OFF
  if [ "$(cat "$stamp" 2>/dev/null)" != "$prefix" ]; then
    fresh=(--fresh)
  fi
  # Warnings are errors in the test command, as on Linux; a user's build never fails on a new
  # compiler's warning.
  if [ "$mode" = test ]; then
    werror=ON
  fi
  cmake "${fresh[@]}" -G Ninja -S "$repo" -B "$build_dir" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DMAPEDIT_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DMAPEDIT_BENCHMARKS=OFF -DMAPEDIT_E2E=OFF \
    -DMAPEDIT_TESTS=ON -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$build_dir" -DMAPEDIT_WERROR="$werror"
  echo "$prefix" >"$stamp"
}

build_project() {
  nice cmake --build "$build_dir" -j "$jobs" --target mapedit maptool
}

# The two programs, a short text on using them (packaging/windows/README.txt) and the licence
# texts of the libraries linked into them (licenses/NAME.txt), with Windows' line ends, in one
# zip.
zip_name=mapedit-windows-x64
make_zip() {
  local stage=$build_dir/zip/$zip_name
  rm -rf "$build_dir/zip" && mkdir -p "$stage"
  cp "$build_dir/mapedit.exe" "$build_dir/maptool.exe" "$stage/"
  sed 's/$/\r/' "$repo/packaging/windows/README.txt" >"$stage/README.txt"
  mkdir -p "$stage/licenses"
  local text
  for text in "$license_dir"/*.txt; do
    sed 's/\r$//; s/$/\r/' "$text" >"$stage/licenses/$(basename "$text")"
  done
  rm -f "$build_dir/$zip_name.zip"
  (cd "$build_dir/zip" && cmake -E tar cf "$build_dir/$zip_name.zip" --format=zip "$zip_name")
  log "zip: $build_dir/$zip_name.zip ($(stat -c %s "$build_dir/$zip_name.zip") bytes)"
}

# The test programs built for Windows. The hostile folders' and Tiled's tests of maptool (links,
# owners; Tiled itself) and the pictures' check (mkdtemp) are Linux's.
windows_tests=(model_tests draw_tests exchange_tests mapedit_tests maptool_commands_tests artgen)

# --- Wine, for the tests ------------------------------------------------------------------------
# One prefix, made once (outside the repository); Wine's virtual desktop, so that closing a
# window does not wait for a window manager that is not there; no debugger on a crash, so that
# a crashing test ends instead of hanging; one wineserver kept running for all the tests.
export WINEPREFIX=${WINEPREFIX:-$cache_root/wine}
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono and no Gecko: the first start would offer to install them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

wine_ready() {
  if [ ! -f "$WINEPREFIX/.mapedit-ready" ]; then
    local start
    start=$(now)
    log "making the Wine prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    wine wineboot --init >"$cache_root/wineboot.log" 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f \
      >>"$cache_root/wineboot.log" 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f \
      >>"$cache_root/wineboot.log" 2>&1
    local key
    for key in 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
      'HKLM\Software\Wow6432Node\Microsoft\Windows NT\CurrentVersion\AeDebug'; do
      wine reg add "$key" /v Debugger /d '' /f >>"$cache_root/wineboot.log" 2>&1
      wine reg add "$key" /v Auto /d 0 /f >>"$cache_root/wineboot.log" 2>&1
    done
    wineserver -w
    touch "$WINEPREFIX/.mapedit-ready"
    log "Wine prefix made in $(($(now) - start)) s"
  fi
  # A persistent wineserver: every wine start after this one skips the server's start-up. It
  # fails when one is already running for the prefix, which is as good.
  wineserver -p 2>/dev/null || true
}

# Runs one test program under Wine, its output in files beside it (Wine writes to pipes slowly
# and may keep them open). Prints the last lines and returns the program's exit code.
wine_run_test() {
  local exe=$1 out=${1%.exe}.wine-out err=${1%.exe}.wine-err rc=0
  (cd "$(dirname "$exe")" && wine "$exe" --gtest_brief=1 >"$out" 2>"$err" </dev/null) || rc=$?
  log "$(basename "$exe"): exit $rc"
  tail -5 "$out" >&2
  return $rc
}

# artgen, built for Windows, draws every picture again under Wine: the same bytes as the
# pictures in assets/ show that the Windows build computes what the Linux one does (PNG and zlib
# included).
wine_artgen_check() {
  local exe=$build_dir/artgen.exe out=$build_dir/wine-artgen
  if [ ! -f "$exe" ]; then
    log "no artgen.exe: its check is left out"
    return 0
  fi
  rm -rf "$out" && mkdir -p "$out"
  local rc=0
  (cd "$out" && wine "$exe" --out pictures >run.out 2>run.err </dev/null) || rc=$?
  if [ $rc -ne 0 ]; then
    log "artgen.exe: exit $rc"
    cat "$out/run.out" "$out/run.err" >&2
    return 1
  fi
  # The contact sheet is drawn only on request (--sheet).
  if ! diff -r -x contact-sheet.png "$repo/assets" "$out/pictures" >"$out/diff.txt"; then
    log "artgen.exe under Wine draws pictures other than assets/ has: $out/diff.txt"
    return 1
  fi
  log "artgen.exe under Wine: $(find "$out/pictures" -name '*.png' | wc -l) pictures, the same bytes as assets/"
}

# The editor itself in a real window on Xvfb: keys, the menu's save and "Выход".
wine_editor_check() {
  if [ ! -f "$build_dir/mapedit.exe" ]; then
    log "no mapedit.exe: the real-window check is left out"
    return 0
  fi
  local start rc=0
  start=$(now)
  bash "$repo/tests/wine/editing.sh" "$build_dir" || rc=$?
  log "mapedit.exe in a real window under Wine: exit $rc ($(($(now) - start)) s)"
  return $rc
}

run_tests() {
  wine_ready
  local exe failed=0 ran=0
  for exe in "$build_dir"/*_tests.exe; do
    [ -f "$exe" ] || continue
    ran=$((ran + 1))
    wine_run_test "$exe" || failed=1
  done
  log "$ran test programs run under Wine"
  wine_artgen_check || failed=1
  wine_editor_check || failed=1
  return $failed
}

# --- main ---------------------------------------------------------------------------------------
# The whole of the run is one function, read before it starts, so that editing this file while it
# runs does not change what the run does.
main() {
  case $mode in
  all | libs | test | wine | startup) ;;
  *)
    echo "usage: bash scripts/windows.sh [all|libs|test|wine|startup]" >&2
    exit 2
    ;;
  esac
  install_packages
  if [ "$mode" = wine ]; then
    run_tests
    exit
  fi
  if [ "$mode" = startup ]; then
    wine_ready
    python3 "$repo/bench/wine_startup.py" "$build_dir/mapedit.exe"
    exit
  fi
  build_libraries
  [ "$mode" = libs ] && exit 0
  configure_project
  build_project
  make_zip
  if [ "$mode" = test ]; then
    nice cmake --build "$build_dir" -j "$jobs" --target "${windows_tests[@]}"
    run_tests
  fi
}
main "$@"; exit
