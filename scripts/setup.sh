#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing mapedit need.
# Installs only what is missing; needs root (or sudo) when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-ttf-dev libpng-dev zlib1g-dev
  libfontconfig-dev fonts-dejavu-core libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev libpugixml-dev nlohmann-json3-dev libzstd-dev tiled
  clang libclang-rt-14-dev clang-format clang-tidy cppcheck
  xvfb xauth xdotool imagemagick x11-utils procps python3
  desktop-file-utils appstream
  dpkg-dev lintian man-db groff-base
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
