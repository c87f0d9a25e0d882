#!/usr/bin/env bash
# Installs every Debian package the builds and tests need; skips what is present.
set -euo pipefail

packages=(
    cmake g++ make libgtest-dev libbenchmark-dev libpng-dev
    g++-mingw-w64-i686 binutils-mingw-w64-i686
    wine wine32:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386 libgl1:i386
    xvfb xdotool x11-utils x11-apps python3
    clang libclang-rt-14-dev
    hyperfine valgrind
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
