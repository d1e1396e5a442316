#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing DodAri Viewer need.
# Runs as root, or through sudo when it is available. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  libsdl2-dev libjpeg62-turbo-dev
  nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libtinygltf-dev nlohmann-json3-dev
  xvfb xauth
  desktop-file-utils appstream man-db groff-base file
  clang libclang-rt-14-dev
)

# The glTF export tests run the Khronos validator with node; a node installed otherwise (with its
# own npm) is used as it is.
command -v npm >/dev/null || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo (missing: ${missing[*]})" >&2; exit 1; }
  sudo="sudo"
fi
echo "install-deps: installing ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
