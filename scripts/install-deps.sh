#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running the suite need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache git clang-format
  # libraries the suite links against
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
  libcjson-dev libsqlite3-dev libsdl2-dev libcairo2-dev libpango1.0-dev
  libpng-dev libjpeg-dev libgif-dev libx11-dev libxext-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev
  ffmpeg sqlite3 libjpeg-turbo-progs xvfb xauth iproute2 procps libx11-dev
  # the desktop bridges' tests: the validator and the caches the bridges update
  desktop-file-utils shared-mime-info
  # trying the windows by hand under Xvfb: clicks and keys, screenshots
  xdotool imagemagick
  # fonts: Latin and the built-in Chinese texts
  fonts-dejavu-core fonts-wqy-microhei fontconfig
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
