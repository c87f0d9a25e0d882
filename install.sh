#!/usr/bin/env bash
# Installs every Debian package the builds and tests need; skips what is present.
set -euo pipefail

# Each package with what uses it.
packages=(
    cmake make g++                                      # the builds: CMake with Makefiles, the native compiler
    libgtest-dev                                        # the native tests (find_package(GTest))
    googletest                                          # the Windows tests: /usr/src/googletest, cross-compiled
    libbenchmark-dev                                    # machine_benchmark (tests/machine)
    g++-mingw-w64-i686 binutils-mingw-w64-i686          # the Windows build: compiler and windres
    wine wine32:i386                                    # the Windows tests and run.sh
    libgl1:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386  # OpenGL of the 32-bit programs under Wine
    xvfb                                                # the X servers of the GUI tests
    xdotool x11-apps python3                            # tests/e2e: input, screenshots (xwd), the harness
    fonts-wine                                          # Wine's Tahoma and Fixedsys for the dialogs (cmake/wine-fonts.sh)
    libasound2                                          # tests/scripts: ALSA opens run.sh --no-sound's device
    openbox wmctrl                                      # tests/e2e/test_desktop.py: a window manager, its close request
    libpng-dev                                          # quorix-run --png and --expect-png (tools/quorix-run)
    libgif-dev                                          # quorix-run --gif (tools/quorix-run) and its test
    nettle-dev                                          # the native programs' SHA-1 (emulator/rules/posix/NettleSha1.cpp)
    clang libclang-rt-14-dev                            # fuzz.sh: libFuzzer with the sanitizers (tests/fuzz)
    hyperfine valgrind                                  # bench.sh: times and callgrind counts
    time                                                # bench.sh --compat: the peak memory of a run (GNU time)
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
