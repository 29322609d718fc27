#!/usr/bin/env bash
# Builds, once, the Windows libraries Lexitally links against when it is
# cross-compiled for x86_64 Windows on Debian: ICU and Qt's qtbase (Core, Gui,
# Widgets, Test, the "windows" and "offscreen" platform plugins), shared, from
# Debian's own source packages of the release (`apt-get source icu qt6-base`,
# at the versions of the host's libicu-dev and qt6-base-dev, so that Debian's
# host Qt tools - moc, rcc, uic - match the Qt built), compiled with
# MinGW-w64's GCC in its posix thread model (std::thread needs it).
#
# Prints, as its last line, the prefix holding the result: bin/ (the DLLs),
# lib/, include/, plugins/, and toolchain.cmake, the CMake toolchain file to
# cross-compile against it:
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=<prefix>/toolchain.cmake \
#         -DCMAKE_PREFIX_PATH=<prefix> -DQT_HOST_PATH=/usr
#
# The prefix is ${XDG_CACHE_HOME:-$HOME/.cache}/lexitally/windows-<key>, where
# <key> hashes the Debian release's codename, the icu and qt6-base source
# versions, the MinGW g++ package version and this script's own contents; a
# run whose key matches a finished prefix reuses it and takes a second or two.
# A cold run takes about 5 minutes on 15 cores (ICU twice, for the build
# machine and for Windows, then qtbase, then tests/windows/toolchain-check
# against the result) and needs some 2 GB of scratch space in windows-<key>.build
# beside the prefix, freed at the end (kept, with its logs, when a step fails;
# the next run starts afresh). The prefix takes about 140 MB. To force a
# rebuild, delete the prefix or run with LEXITALLY_WINDOWS_REBUILD=1.
#
# Installs what it needs through scripts/install-deps.sh, and, if apt has no
# deb-src entry for the release, adds one to /etc/apt/sources.list.d/ derived
# from the binary entries (as root, or through sudo).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
script="$here/$(basename "${BASH_SOURCE[0]}")"
jobs=$(nproc)

bash "$repo/scripts/install-deps.sh" \
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
  dpkg-dev cmake ninja-build qt6-base-dev qt6-base-dev-tools libicu-dev

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-unknown}")
source_version() { dpkg-query -W -f='${source:Version}' "$1"; }
icu_version=$(source_version libicu-dev)
qt_version=$(source_version qt6-base-dev)
gxx_version=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
script_hash=$(sha256sum "$script" | cut -d' ' -f1)
key=$(printf '%s\n' "$codename" "icu $icu_version" "qt6-base $qt_version" \
  "g++-mingw-w64 $gxx_version" "$script_hash" | sha256sum | cut -c1-16)

cache="${XDG_CACHE_HOME:-$HOME/.cache}/lexitally"
prefix="$cache/windows-$key"
if [ -f "$prefix/.complete" ] && [ "${LEXITALLY_WINDOWS_REBUILD:-0}" != 1 ]; then
  echo "$prefix"
  exit 0
fi

# apt-get source needs a deb-src entry; Debian's images often ship only deb.
showsrc=$(apt-cache showsrc icu 2>/dev/null || true)
if ! grep -q '^Package: icu$' <<<"$showsrc"; then
  if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
    echo "error: apt has no deb-src entry for $codename, and this user is not root (and sudo is not installed)" >&2
    exit 1
  fi
  list=/etc/apt/sources.list.d/lexitally-deb-src
  echo "Adding deb-src entries for $codename in $list.*"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # deb822: every stanza whose Types holds deb also gets deb-src
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*(^|[ \t])deb([ \t]|\n|$)/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
  done > /tmp/lexitally-deb-src.sources
  {
    [ -f /etc/apt/sources.list ] && cat /etc/apt/sources.list
    cat /etc/apt/sources.list.d/*.list 2>/dev/null || true
  } | sed -n 's/^[ \t]*deb\([ \t]\)/deb-src\1/p' > /tmp/lexitally-deb-src.list
  [ -s /tmp/lexitally-deb-src.sources ] &&
    "${sudo_cmd[@]}" install -m 644 /tmp/lexitally-deb-src.sources "$list.sources"
  [ -s /tmp/lexitally-deb-src.list ] &&
    "${sudo_cmd[@]}" install -m 644 /tmp/lexitally-deb-src.list "$list.list"
  rm -f /tmp/lexitally-deb-src.sources /tmp/lexitally-deb-src.list
  "${sudo_cmd[@]}" apt-get update -qq
fi

work="$cache/windows-$key.build"
rm -rf "$work" "$prefix"
mkdir -p "$work"
cd "$work"
echo "Fetching the sources of icu $icu_version and qt6-base $qt_version"
apt-get source -qq "icu=$icu_version" "qt6-base=$qt_version" >source.log 2>&1 ||
  { cat source.log >&2; exit 1; }
icu_src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'icu-*')/source
qt_src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*')

mingw=x86_64-w64-mingw32
sysroot=/usr/$mingw

echo "Building ICU for the build machine (the cross build runs its tools)"
mkdir -p icu-host && cd icu-host
"$icu_src/configure" --disable-tests --disable-samples >configure.log
make -j"$jobs" >make.log 2>&1 || { tail -n 40 make.log >&2; exit 1; }
cd "$work"

echo "Building ICU for Windows"
mkdir -p icu-windows && cd icu-windows
# Sections aligned to pages in the file, so that Wine maps ICU's DLLs, above
# all the 31 MB of icudt, instead of reading them in (20 of the 75 ms that
# lexitally-rank.exe took to rank nothing in a German locale under Wine); and
# with the C++ library linked in, so that a program that has its own linked
# in too and loads ICU, as lexitally-rank.exe does, needs no libstdc++ DLL,
# whose loading took another 15 ms. (GCC's runtime stays a DLL: linked in,
# its unwinder would clash with the one icuuc exports to icuin.)
"$icu_src/configure" --host=$mingw --with-cross-build="$work/icu-host" --prefix="$prefix" \
  --disable-tests --disable-samples \
  CC=$mingw-gcc-posix CXX=$mingw-g++-posix \
  LDFLAGS="-Wl,--file-alignment,4096 -static-libstdc++" >configure.log
make -j"$jobs" >make.log 2>&1 || { tail -n 40 make.log >&2; exit 1; }
make install >install.log 2>&1 || { tail -n 40 install.log >&2; exit 1; }
cd "$work"

# The toolchain file stays in the prefix, for the programs' own cross build.
cat >"$prefix/toolchain.cmake" <<TOOLCHAIN
# Cross-compiles for x86_64 Windows with MinGW-w64's GCC (posix threads),
# against the ICU and Qt of this folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $mingw-gcc-posix)
set(CMAKE_CXX_COMPILER $mingw-g++-posix)
set(CMAKE_RC_COMPILER $mingw-windres)
set(CMAKE_FIND_ROOT_PATH $sysroot \${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN

echo "Building qtbase for Windows"
cmake -S "$qt_src" -B qt-windows -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$multiarch/cmake \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_icu=ON -DICU_ROOT="$prefix" \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF \
  -DINPUT_opengl=no -DFEATURE_tabletevent=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF \
  -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF >qt-configure.log 2>&1 ||
  { tail -n 60 qt-configure.log >&2; exit 1; }
cmake --build qt-windows --parallel "$jobs" >qt-build.log 2>&1 || { grep -B5 -A20 -m3 'FAILED\|error:' qt-build.log >&2; exit 1; }
cmake --install qt-windows >qt-install.log 2>&1 || { tail -n 40 qt-install.log >&2; exit 1; }

echo "Checking that a Qt Widgets program using ICU links against the result"
cmake -S "$repo/tests/windows/toolchain-check" -B check -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/toolchain.cmake" -DCMAKE_PREFIX_PATH="$prefix" \
  -DQT_HOST_PATH=/usr -DCMAKE_BUILD_TYPE=Release >check.log 2>&1 &&
  cmake --build check >>check.log 2>&1 || { tail -n 40 check.log >&2; exit 1; }

cd "$cache"
rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
