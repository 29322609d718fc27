#!/usr/bin/env bash
# Builds Lexitally and its tests for x86_64 Windows (MinGW-w64, against the
# ICU and Qt of scripts/windows/toolchain.sh) and runs the tests under Wine
# (scripts/windows/wine.sh), headless:
#   bash scripts/windows/test.sh [BUILD_DIR] [-- CTEST_ARGS...]
# BUILD_DIR defaults to build-windows; CTEST_ARGS go to ctest after its
# defaults (every core, output on failure, no huge, soak or package tests).
# The wineserver runs from before the build (GoogleTest's test discovery runs
# the test programs when they are linked) until the end, whatever the
# outcome. The first run builds the toolchain (some 5 minutes on 15 cores)
# and makes the Wine prefix (some 10 seconds); later ones reuse both.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-windows
if [ $# -gt 0 ] && [ "$1" != -- ]; then
  build=$1
  shift
fi
ctest_args=()
if [ $# -gt 0 ]; then
  [ "$1" = -- ] || { echo "usage: $0 [BUILD_DIR] [-- CTEST_ARGS...]" >&2; exit 2; }
  shift
  ctest_args=("$@")
fi

started=$SECONDS
# Its progress to standard error as it comes; not through tee /dev/stderr,
# which opens a log file that standard error is anew, and empties it.
prefix=$(bash scripts/windows/toolchain.sh | tee >(cat >&2) | tail -n 1)
echo "== Windows toolchain: $((SECONDS - started)) s"

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
# A build folder made against another toolchain prefix (an older toolchain.sh)
# keeps that prefix's Qt and ICU in its cache whatever is passed now: it
# starts afresh.
fresh=()
if [ -f "$build/CMakeCache.txt" ] &&
  grep -o "${prefix%/*}/windows-[0-9a-f]*" "$build/CMakeCache.txt" | grep -qvxF "$prefix"; then
  fresh=(--fresh)
fi
cmake "${fresh[@]}" -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$prefix/toolchain.cmake" \
  -DCMAKE_PREFIX_PATH="$prefix" -DICU_ROOT="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" \
  -DCMAKE_BUILD_TYPE=Release -DLEXITALLY_WERROR=ON -DLEXITALLY_BENCH=OFF

started=$SECONDS
bash scripts/windows/wine.sh prepare
trap 'bash scripts/windows/wine.sh stop' EXIT
echo "== Wine prefix and server: $((SECONDS - started)) s"

started=$SECONDS
cmake --build "$build"
echo "== Windows build: $((SECONDS - started)) s"

started=$SECONDS
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -LE 'huge|soak|package' "${ctest_args[@]}"
echo "== Windows tests under Wine: $((SECONDS - started)) s"
