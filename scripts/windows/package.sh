#!/usr/bin/env bash
# Builds Lexitally for 64-bit Windows and packs it twice: the portable zip
# Lexitally-<version>-windows-x64.zip (the programs with every DLL they need,
# to unpack and run anywhere) and the installer Lexitally-<version>-x64.msi
# (Program Files\Lexitally, a Start-menu entry, Add or remove programs).
#
#   bash scripts/windows/package.sh [BUILD_DIR]
#
# BUILD_DIR is the Windows build folder (default: ./build-windows-package); the
# packages are put in BUILD_DIR/packages, whose path is the last line printed.
# Gets the Windows Qt and ICU from scripts/windows/toolchain.sh (built once,
# then cached) and wixl through scripts/install-deps.sh.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
dir=${1:-$repo/build-windows-package}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

# wixl, which builds the installer, is a package of its own on Debian 12 and
# 13; msitools brings msiinfo, to look into an installer.
extra=(msitools wixl)
bash "$repo/scripts/install-deps.sh" "${extra[@]}" >&2

prefix=$(bash "$repo/scripts/windows/toolchain.sh" | tail -n 1)
if [ ! -f "$prefix/toolchain.cmake" ]; then
  echo "error: scripts/windows/toolchain.sh gave no toolchain in '$prefix'" >&2
  exit 1
fi
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

cmake -S "$repo" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$prefix/toolchain.cmake" \
  -DCMAKE_PREFIX_PATH="$prefix" -DICU_ROOT="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" \
  -DCMAKE_BUILD_TYPE=Release -DLEXITALLY_TESTS=OFF -DLEXITALLY_BENCH=OFF -DLEXITALLY_FUZZ=OFF >&2
cmake --build "$dir" >&2

out="$dir/packages"
rm -rf "$out"
mkdir -p "$out"
(cd "$dir" && cpack -G ZIP -B "$out/cpack") >&2
mv "$out"/cpack/*.zip "$out/"
rm -rf "$out/cpack"
cmake --build "$dir" --target lexitally_msi >&2
mv "$dir"/Lexitally-*-x64.msi "$out/"

zips=("$out"/*.zip)
msis=("$out"/*.msi)
if [ ${#zips[@]} -ne 1 ] || [ ! -f "${zips[0]}" ] || [ ${#msis[@]} -ne 1 ] || [ ! -f "${msis[0]}" ]; then
  echo "error: no single zip and installer in $out" >&2
  exit 1
fi
ls -l "$out" >&2
echo "$out"
