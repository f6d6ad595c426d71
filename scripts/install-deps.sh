#!/usr/bin/env bash
# Installs the Debian 12 packages vasdel builds, tests and runs with. Does nothing when every
# package is already present, so it is cheap to run before each build.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache lld pkg-config python3
  qt6-base-dev qt6-svg-dev qt6-multimedia-dev qt6-image-formats-plugins
  libcurl4-openssl-dev libssl-dev libboost1.81-dev libboost-url1.81-dev libsodium-dev
  libcmark-gfm-dev libcmark-gfm-extensions-dev libgumbo-dev libqrencode-dev
  libfmt-dev libspdlog-dev libsecret-1-dev
  fonts-inter fonts-jetbrains-mono fonts-wqy-microhei fonts-noto-color-emoji
  librsvg2-bin
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsimdjson-dev
  libvterm-dev
  clang libclang-rt-14-dev
  xvfb xauth x11-apps imagemagick zbar-tools
  desktop-file-utils appstream xdg-utils dbus-daemon x11-utils curl man-db
)
# Extra packages named by the caller (test-only or benchmark-only ones).
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
