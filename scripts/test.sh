#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (headless):
#  0. the layout of the C++ sources (.clang-format); every build below treats
#     a compiler warning as an error;
#  1. the program and its tests, in ./build;
#  2. the program and its tests again (but the huge inputs and the package)
#     with AddressSanitizer, UndefinedBehaviorSanitizer (clang) and the
#     asserts on, in ./build-asan, where any leak, undefined behaviour or
#     failed assert fails: the engine, lexitally-rank, the windows and their
#     Qt Test suites (headless), the long session of the main window among
#     them; with them the fuzz targets, each fuzzed for
#     LEXITALLY_FUZZ_SECONDS (default 60);
#  3. the Debian package, built by scripts/package.sh in ./build-package and
#     checked (contents, control fields, lintian);
#  4. the long tests in ./build: huge and hostile inputs, and a long session
#     of the main window;
#  5. Windows: the toolchain (ICU and Qt cross-built from Debian's sources,
#     once, then cached in ~/.cache/lexitally), the programs and their tests
#     cross-built in ./build-windows and run under Wine; the portable zip and
#     the MSI installer, built in ./build-windows-package, unpacked, installed,
#     upgraded, run and removed under Wine.
# With --quick, only steps 0 and 1: the loop of editing and testing.
set -euo pipefail
cd "$(dirname "$0")/.."
quick=false
case "${1:-}" in
  --quick) quick=true ;;
  "") ;;
  *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac
bash scripts/install-deps.sh
bash scripts/check-format.sh
bash scripts/build.sh -DLEXITALLY_WERROR=ON
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
started=$SECONDS
ctest --test-dir build --output-on-failure -j "$jobs" -LE 'huge|soak|package'
echo "== tests: $((SECONDS - started)) s"
if $quick; then
  exit 0
fi

started=$SECONDS
# Without NDEBUG, so that the engine's asserts check what its callers promise.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DLEXITALLY_WERROR=ON -DLEXITALLY_GUI=ON -DLEXITALLY_BENCH=OFF -DLEXITALLY_FUZZ=ON \
  -DLEXITALLY_FUZZ_SECONDS="${LEXITALLY_FUZZ_SECONDS:-60}" \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g"
cmake --build build-asan
echo "== sanitizer build: $((SECONDS - started)) s"

started=$SECONDS
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Leaks in system libraries under Qt, none of ours: see the file.
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
rm -f build-asan/fuzz-summary.txt
ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE 'huge|package'
cat build-asan/fuzz-summary.txt
echo "== sanitizer tests and fuzzing: $((SECONDS - started)) s"

started=$SECONDS
ctest --test-dir build --output-on-failure -L package
echo "== Debian package: $((SECONDS - started)) s"

started=$SECONDS
ctest --test-dir build --verbose -j 1 -L 'huge|soak'  # prints the figures
echo "== long tests: $((SECONDS - started)) s"

started=$SECONDS
bash scripts/windows/test.sh build-windows
packages=$(bash scripts/windows/package.sh build-windows-package | tail -n 1)
bash tests/windows/check-packages.sh "$packages" "$PWD/build/cli/lexitally-rank" "$PWD" "$(bash scripts/windows/toolchain.sh | tail -n 1)"
echo "== Windows: $((SECONDS - started)) s"
