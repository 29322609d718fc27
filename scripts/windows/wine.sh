#!/usr/bin/env bash
# Runs Lexitally's Windows programs (its tests, mostly) under Wine, headless,
# in a Wine prefix of their own that is made once and kept.
#
#   wine.sh prepare        makes the prefix if needed and starts a persistent
#                          wineserver for it (prints the prefix)
#   wine.sh run [--dll-dirs=DIR:DIR...] PROGRAM [ARGS...]
#                          runs PROGRAM.exe under the prefix, with the DLLs of
#                          the DIRs (Unix paths) found through the program's
#                          PATH, and exits with its exit code
#   wine.sh stop           stops the prefix's wineserver (and every program it
#                          still runs)
#   wine.sh prefix         prints the prefix's folder
#
# The prefix is ${XDG_CACHE_HOME:-$HOME/.cache}/lexitally/wine-<key>, <key>
# hashing the Wine build, the settings below and how the prefix is made, so
# that another Wine or other settings make a new one (some 700 MB); LEXITALLY_WINEPREFIX names another folder. It is
# set to Windows 10, has Liberation Sans, Serif and Mono installed (as Arial,
# Times New Roman and Courier New too, through font substitutes), and no
# debugger: a program that crashes ends at once with its exception code (so
# 5 for an access violation, the low byte of 0xC0000005) instead of waiting
# on a crash dialog, or of Wine's debugger printing a report after which the
# program's exit code is 0.
#
# `run` makes the prefix itself if it is missing, and starts a wineserver
# that stays 30 s after its last program if none runs, with its output away
# from the caller's: a wineserver started by Wine on its own inherits the
# first program's stdout, and ctest or ninja would wait for it to close. With
# a persistent server (`prepare`, then `stop`) a program starts in about a
# tenth of a second instead of seconds.
#
# Programs see Qt's variables: Wine hides QT_* from Windows programs unless
# they are given as WINEQT_*, which `run` does for every QT_* set. It sets
# QT_FORCE_STDERR_LOGGING=1 (Qt's messages and Qt Test's log otherwise go to
# the debugger's channel, which nobody reads here), QT_QPA_PLATFORM=offscreen
# unless given (Qt's "windows" platform waits for a display that does not
# exist), and QT_QPA_FONTDIR to the prefix's fonts (the offscreen platform on
# Windows reads fonts from a folder, not from the system). WINEDEBUG defaults
# to -all,err+module (Wine's own chatter off, but a DLL that cannot be loaded
# is still named).
#
# Works as root or as any user, with or without a display (it unsets DISPLAY
# and WAYLAND_DISPLAY for Wine); installs wine64 and fonts-liberation through
# scripts/install-deps.sh (sudo when not root) if Wine is missing.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)

usage() {
  sed -n '4,13p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

# The package wine64 has /usr/lib/wine/wine64 and wineserver64 on Debian 12
# (Wine 8) and 13 (Wine 10) alike; /usr/bin/wine comes with the package wine,
# which is not needed. WINE and WINESERVER name others.
find_wine() {
  wine=${WINE:-}
  if [ -z "$wine" ]; then
    for candidate in /usr/lib/wine/wine64 /usr/lib/wine/wine "$(command -v wine64 || true)" \
      "$(command -v wine || true)"; do
      if [ -n "$candidate" ] && [ -x "$candidate" ]; then
        wine=$candidate
        break
      fi
    done
  fi
  wineserver=${WINESERVER:-}
  if [ -z "$wineserver" ]; then
    for candidate in /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver "$(command -v wineserver || true)"; do
      if [ -n "$candidate" ] && [ -x "$candidate" ]; then
        wineserver=$candidate
        break
      fi
    done
  fi
  [ -n "$wine" ] && [ -n "$wineserver" ]
}

if ! find_wine; then
  bash "$repo/scripts/install-deps.sh" wine64 fonts-liberation >&2
  find_wine || { echo "error: no Wine found after installing wine64" >&2; exit 1; }
fi

# The prefix's settings. Wine reads HKCU\Software\Wine\Version as the
# Windows it pretends to be. The AeDebug debugger names a program that does
# not exist: Wine then ends a crashed program with its exception code, where
# its own debugger (the default) prints a report and leaves the exit code 0.
settings_reg() {
  cat <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine]
"Version"="win10"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Auto"="1"
"Debugger"="lexitally-no-debugger"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"Arial"="Liberation Sans"
"Helvetica"="Liberation Sans"
"Times New Roman"="Liberation Serif"
"Courier New"="Liberation Mono"
REG
  # GDI finds the fonts in C:\windows\Fonts; Wine's DirectWrite, which the
  # "windows" platform of Qt 6.8 (Debian 13) uses, only those registered here.
  echo
  echo '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\Fonts]'
  local file name family style
  for file in "$font_dir"/Liberation*.ttf; do
    name=${file##*/}
    name=${name%.ttf}
    words family "${name%%-*}"
    words style "${name#*-}"
    [ "$style" = Regular ] && style=
    echo "\"$family${style:+ $style} (TrueType)\"=\"$name.ttf\""
  done
}

# Sets the variable $1 to $2 in words: "LiberationSansNarrow" as "Liberation
# Sans Narrow" (without a subshell: this runs for every program started).
words() {
  local text=$2 out= i c
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    [[ $i -gt 0 && $c == [A-Z] ]] && out+=' '
    out+=$c
  done
  printf -v "$1" '%s' "$out"
}

font_dir=$(dirname "$(find /usr/share/fonts -name LiberationSans-Regular.ttf -print -quit 2>/dev/null)")
if [ "$font_dir" = . ]; then
  bash "$repo/scripts/install-deps.sh" fonts-liberation >&2
  font_dir=$(dirname "$(find /usr/share/fonts -name LiberationSans-Regular.ttf -print -quit)")
fi

# Wine's own chatter: its debug messages, and the dialogs that offer to
# download Mono and Gecko, which nothing here needs.
export WINEDEBUG=${WINEDEBUG:--all,err+module}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
unset DISPLAY WAYLAND_DISPLAY


# Makes the prefix once; a second caller waits on the lock and finds it made.
make_prefix() {
  [ -f "$ready" ] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$ready" ]; then
    echo "Making the Wine prefix $WINEPREFIX" >&2
    rm -rf "$WINEPREFIX"
    local log="$WINEPREFIX.log"
    # Everything Wine starts here (wineserver, services) gets this log for
    # output, never the caller's: see above.
    {
      # The fonts are in C:\windows\Fonts before Wine first looks for fonts:
      # else it lists them as the system's (Unix) fonts, and when it later
      # finds them in C:\windows\Fonts it deletes their registry entries.
      mkdir -p "$WINEPREFIX/drive_c/windows/Fonts" &&
        cp "$font_dir"/Liberation*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" &&
        "$wine" wineboot --init &&
        settings_reg >"$WINEPREFIX/drive_c/lexitally.reg" &&
        "$wine" regedit /S 'C:\lexitally.reg'
    } </dev/null >"$log" 2>&1 9>&- || { cat "$log" >&2; exit 1; }
    # The registry is written to disk when the server ends.
    "$wineserver" -w
    touch "$ready"
  fi
  exec 9>&-
}

# A Unix path as Windows programs see it (Wine's Z: drive is /).
winepath_of() {
  local path
  path=$(realpath -m "$1")
  printf 'Z:%s' "${path//\//\\}"
}

# Starts a wineserver for the prefix unless one runs (the server forks itself
# into the background, or exits with 2 when one runs already), and with it
# Wine's own services: the first program that a new server runs starts them,
# and they would keep that program's stdout and stderr open as long as the
# server runs, so ctest or ninja would wait on them. Under the lock, so that
# no other program is that first one.
start_server() {
  exec 9>"$WINEPREFIX.lock"
  flock 9
  local status=0
  "$wineserver" "$1" </dev/null >/dev/null 2>&1 9>&- || status=$?
  case $status in
    0) "$wine" cmd /c exit </dev/null >/dev/null 2>&1 9>&- ;;
    2) ;;
    *) echo "error: $wineserver $1 failed ($status)" >&2; exit 1 ;;
  esac
  exec 9>&-
}

# The key covers how the prefix is made, not only what it holds.
cache="${XDG_CACHE_HOME:-$HOME/.cache}/lexitally"
key=$( { "$wine" --version; declare -f make_prefix; settings_reg; } | sha256sum | cut -c1-12)
export WINEPREFIX=${LEXITALLY_WINEPREFIX:-$cache/wine-$key}
ready="$WINEPREFIX/.lexitally-ready"

command=${1:-}
[ $# -gt 0 ] && shift
case "$command" in
  prepare)
    make_prefix
    start_server -p
    echo "$WINEPREFIX"
    ;;
  run)
    dll_dirs=
    case "${1:-}" in
      --dll-dirs=*) dll_dirs=${1#--dll-dirs=}; shift ;;
    esac
    [ $# -gt 0 ] || usage
    make_prefix
    start_server -p30
    path=
    IFS=: read -r -a dirs <<<"$dll_dirs"
    for dir in "${dirs[@]}"; do
      [ -n "$dir" ] && path+="${path:+;}$(winepath_of "$dir")"
    done
    if [ -n "$path" ]; then
      export WINEPATH="$path${WINEPATH:+;$WINEPATH}"
    fi
    export QT_FORCE_STDERR_LOGGING=${QT_FORCE_STDERR_LOGGING:-1}
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
    export QT_QPA_FONTDIR=${QT_QPA_FONTDIR:-'C:\windows\Fonts'}
    for name in $(compgen -e); do
      if [[ $name == QT_* ]]; then
        export "WINE$name=${!name}"
      fi
    done
    exec "$wine" "$@"
    ;;
  stop)
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    ;;
  prefix)
    echo "$WINEPREFIX"
    ;;
  *) usage ;;
esac
