#!/usr/bin/env bash
# Installs the Debian packages that building, running, testing and packaging
# Lexitally need, skipping those already installed. Works on a plain Debian 12
# (bookworm) or Debian 13 (trixie) with nothing but apt. Extra package names
# given as arguments are installed too.
set -euo pipefail

packages=(
  # toolchain; libclang-rt-dev is the sanitizer and libFuzzer runtime of the
  # release's default clang
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-dev
  # libraries
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libicu-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # fonts, headless display, screenshots, desktop entry and AppStream checks;
  # Qt's GTK platform theme, to see the windows under GTK's themes (Adwaita:dark)
  fonts-liberation xvfb xauth imagemagick desktop-file-utils appstream qt6-gtk-platformtheme
  # system tools the tests use (unprivileged users, mount namespaces, setarch;
  # reading lexitally-rank's CSV and JSON back; the locale sources that the
  # Windows build compiles for Wine's regional formats)
  util-linux python3 locales
  # the Debian package and its checks (dpkg-shlibdeps, file type detection)
  dpkg-dev file lintian
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

release=unknown
if [ -r /etc/os-release ]; then
  release=$(. /etc/os-release && echo "${PRETTY_NAME:-${NAME:-unknown} ${VERSION_ID:-}}")
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
  else
    echo "error: these packages are missing and this user is not root (and sudo is not installed): ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq

# apt-get install names only the first package it cannot find, and not the
# release: name all of them, and the release, before trying.
unavailable=()
for p in "${missing[@]}"; do
  candidate=$(apt-cache policy "$p" 2>/dev/null | sed -n 's/^ *Candidate: *//p')
  if [ -z "$candidate" ] || [ "$candidate" = "(none)" ]; then
    unavailable+=("$p")
  fi
done
if [ ${#unavailable[@]} -ne 0 ]; then
  echo "error: apt cannot find these packages on $release: ${unavailable[*]}" >&2
  echo "Lexitally's scripts are known to work on Debian 12 and Debian 13; elsewhere install the" >&2
  echo "equivalents by hand (see README.md: Qt 6 Widgets >= 6.4, ICU, CMake >= 3.24, a C++20 compiler)." >&2
  exit 1
fi

if ! "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "error: apt-get could not install these packages on $release: ${missing[*]}" >&2
  exit 1
fi
