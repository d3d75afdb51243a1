#!/usr/bin/env bash
# Installs the Debian packages of a set, when any is missing:
#   tools/install-deps.sh user        what `make demo` needs: build and run the
#                                     Octave modules, draw the demo's figures
#   tools/install-deps.sh developer   the user set and what `make test` adds:
#                                     the i386, sanitizer and fuzz builds, the tests
# Further arguments are installed as well. Works on an empty Debian 12
# (bookworm): recommended packages are never installed, so every package the
# commands use is named here.
set -euo pipefail

# Octave and its development files (mkoctfile, the headers), a C++17 compiler,
# CMake and make; gnuplot draws the demo's figures off screen, Ghostscript
# turns them into PNG, and Octave's text renderer needs a font.
user=(g++ cmake make octave octave-dev gnuplot ghostscript fonts-freefont-otf)
# Libraries that the modules themselves link against join this list.
user+=(libceres-dev pkg-config)  # the calibration module: Ceres Solver with Eigen
# The camera files module (camera_files): OpenCV's FileStorage for OpenCV's
# camera files, yaml-cpp for Kalibr's; both found with pkg-config (opencv4,
# yaml-cpp). The contrib modules hold omnidir, which the module's tests
# project with and the benchmarks compare with.
user+=(libopencv-dev libopencv-contrib-dev libyaml-cpp-dev)

# The 32-bit build, clang with its sanitizer and libFuzzer runtime, GoogleTest
# (built from Debian's sources), readelf for the checks of the built modules.
developer=(g++-multilib clang libclang-rt-14-dev googletest libgtest-dev binutils)

case "${1:-}" in
  user) packages=("${user[@]}") ;;
  developer) packages=("${user[@]}" "${developer[@]}") ;;
  *) echo "usage: $0 user|developer [PACKAGE...]" >&2; exit 2 ;;
esac
shift
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
apt=($sudo env DEBIAN_FRONTEND=noninteractive apt-get -y -qq)
"${apt[@]}" update
"${apt[@]}" install --no-install-recommends "${missing[@]}"
