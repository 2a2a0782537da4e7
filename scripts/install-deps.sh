#!/usr/bin/env bash
# Installs the Debian 12 packages Menuvia needs to build, run and test. Installing needs root:
# run it as root, or as an ordinary user who has sudo (it asks for it by itself).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libplist-dev libplist-utils libsdbus-c++-dev dbus dbus-daemon
  libwebp-dev webp libpng-dev libjpeg62-turbo-dev libjpeg-turbo-progs libtiff-dev libgif-dev
  libheif-dev libstb-dev libqrencode-dev libzxing-dev libssl-dev
  libsndfile1-dev libao-dev espeak-ng
  libcli11-dev libfmt-dev
  icnsutils pngcheck qrencode
)

# Benchmarks: the single-process reference tools the image commands are measured against
# (vips and vipsthumbnail; djpeg and cjpeg come with libjpeg-turbo-progs, cwebp with webp).
packages+=(libvips-tools)

if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps.sh: installing packages needs root; run it as root (there is no sudo)" >&2
    exit 1
  fi
  exec sudo "$0" "$@"
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${packages[@]}"
