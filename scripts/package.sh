#!/usr/bin/env bash
# Builds the Debian package lexitally_<version>_<arch>.deb in ./build-package
# (a release build of the programs only, with Debian's hardening flags) and
# prints its path as the last line. Needs what scripts/install-deps.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-package

# Debian's flags for packages: its optimisation level, fortified,
# stack-protected, relro and bindnow (Release then only adds -DNDEBUG).
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cxxflags="$(flags CPPFLAGS) $(flags CXXFLAGS)"
ldflags=$(flags LDFLAGS)

# lexitally-rank links the shared ICU, as a system package's programs do.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DLEXITALLY_TESTS=OFF -DLEXITALLY_BENCH=OFF -DLEXITALLY_FUZZ=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >&2
cmake --build "$dir" >&2

rm -f "$dir"/lexitally_*.deb
(cd "$dir" && cpack -G DEB) >&2
debs=("$PWD/$dir"/lexitally_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "error: cpack made no single lexitally_*.deb in $dir" >&2
  exit 1
fi
echo "${debs[0]}"
