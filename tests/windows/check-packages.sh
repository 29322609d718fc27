#!/usr/bin/env bash
# Checks the Windows packages that scripts/windows/package.sh makes, under
# Wine in a throw-away prefix, headless (no DISPLAY needed):
#   check-packages.sh <packages folder> <Linux lexitally-rank> <repository> <Windows Qt prefix>
# The zip: every DLL that an exe or DLL in it imports is in it, beside the
# programs, or one of Windows' own; it holds what Windows users need and no
# more than 70 MB; unpacked outside the build, its lexitally-rank.exe ranks as
# the Linux one does, byte for byte, and Lexitally.exe comes up. The
# installer: installs into Program Files with a Start-menu entry and an
# uninstall entry, its lexitally-rank.exe runs, a later version replaces it,
# and uninstalling removes files and entry.
set -euo pipefail
packages=$(cd "$1" && pwd)
linux_rank=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
repo=$(cd "$3" && pwd)
qt=$(cd "$4" && pwd)
zip=$(ls "$packages"/Lexitally-*-windows-x64.zip)
msi=$(ls "$packages"/Lexitally-*-x64.msi)
version=$(basename "$zip" | sed 's/^Lexitally-\(.*\)-windows-x64\.zip$/\1/')
objdump=x86_64-w64-mingw32-objdump

wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver64 || command -v wineserver || echo /usr/lib/wine/wineserver64)
[ -x "$wineserver" ] || wineserver=/usr/lib/wine/wineserver
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

work=$(mktemp -d /tmp/lexitally-windows-check.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  # KEEP=1 leaves the folder and its logs (and the prefix's server) for a look.
  [ -n "${KEEP:-}" ] && return
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "Making a Wine prefix in $WINEPREFIX"
"$wine" wineboot -i >"$work/wineboot.log" 2>&1
# A server that stays up between the commands below saves a second or two each.
("$wineserver" -p </dev/null >/dev/null 2>&1 &)
"$wine" winecfg /v win10 >/dev/null 2>&1

# --- The zip -------------------------------------------------------------
mkdir -p "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
top="$work/unpacked/Lexitally-$version-windows-x64"
[ -d "$top" ] || { fail "the zip has no folder Lexitally-$version-windows-x64"; exit 1; }

for f in Lexitally.exe lexitally-rank.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll \
         libgcc_s_seh-1.dll libwinpthread-1.dll plugins/platforms/qwindows.dll \
         plugins/imageformats/qico.dll qt.conf LICENSE.txt README.txt; do
  [ -f "$top/$f" ] || fail "the zip has no $f"
done
for f in icuuc icuin icudt; do
  compgen -G "$top/$f[0-9]*.dll" >/dev/null || fail "the zip has no $f*.dll"
done
compgen -G "$top/plugins/styles/*.dll" >/dev/null || fail "the zip has no style plugin"

# Windows looks for a DLL beside the program that loads it, plugins
# included, then in System32.
system_dlls=$(grep -v '^#' "$repo/resources/windows/system-dlls.txt" | tr 'A-Z' 'a-z')
shipped=$(cd "$top" && ls | tr 'A-Z' 'a-z')
checked=0
while IFS= read -r -d '' binary; do
  checked=$((checked + 1))
  while read -r import; do
    lower=$(tr 'A-Z' 'a-z' <<<"$import")
    if grep -qxF "$lower" <<<"$shipped"; then continue; fi
    if grep -qxF "$lower" <<<"$system_dlls" || [[ $lower == api-ms-win-* || $lower == ext-ms-win-* ]]; then
      continue
    fi
    fail "${binary#"$top"/} imports $import, which is neither in the zip's folder nor Windows' own"
  done < <("$objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p')
done < <(find "$top" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0)
pass "imports of $checked programs and DLLs checked"

size=$(du -sb "$top" | cut -f1)
echo "unpacked size: $size bytes ($((size / 1048576)) MiB)"
[ "$size" -le $((70 * 1000 * 1000)) ] || fail "the unpacked zip takes $size bytes, more than 70 MB"

subsystem() { "$objdump" -p "$1" | sed -n 's/^Subsystem[[:space:]]*[0-9a-f]*[[:space:]]*//p'; }
[ "$(subsystem "$top/Lexitally.exe")" = "(Windows GUI)" ] || fail "Lexitally.exe is no GUI program"
[ "$(subsystem "$top/lexitally-rank.exe")" = "(Windows CUI)" ] || fail "lexitally-rank.exe is no console program"

# The manifests and version information, as the system reads them: the
# manifest as it is, the version strings in UTF-16.
python3 - "$top" "$version" <<'PY' || failures=$((failures + 1))
import sys
top, version = sys.argv[1], sys.argv[2]
def utf16(key, value):
    return (key + "\0").encode("utf-16-le")
expected = {
    "Lexitally.exe": ["PerMonitorV2", "Microsoft.Windows.Common-Controls"],
    "lexitally-rank.exe": [],
}
bad = 0
for name, extra in expected.items():
    data = open(f"{top}/{name}", "rb").read()
    for text in ["<activeCodePage", ">UTF-8</activeCodePage>", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"] + extra:
        if text.encode() not in data:
            print(f"FAIL: {name}'s manifest lacks {text}", file=sys.stderr); bad += 1
    for key, value in [("OriginalFilename", name), ("ProductName", "Lexitally"), ("ProductVersion", version),
                       ("FileVersion", version), ("CompanyName", "The Lexitally developers"),
                       ("LegalCopyright", "\u00a9 2026 The Lexitally developers")]:
        # A value follows its key's terminator, padded to 32 bits.
        k = (key + "\0").encode("utf-16-le")
        at = data.find(k)
        if at < 0:
            print(f"FAIL: {name} has no {key} in its version information", file=sys.stderr); bad += 1
            continue
        at += len(k)
        at += (-at) % 4
        end = data.find(b"\0\0", at)
        while end >= 0 and (end - at) % 2:
            end = data.find(b"\0\0", end + 1)
        got = data[at:end].decode("utf-16-le")
        if got != value:
            print(f"FAIL: {name}'s {key} is {got!r}, not {value!r}", file=sys.stderr); bad += 1
sys.exit(1 if bad else 0)
PY
pass "manifests and version information read"

# The same text ranked on Linux and on Windows: words with letters beyond
# ASCII, a case difference, CRLF line ends, a file name beyond ASCII (which
# reaches the program through its UTF-8 code page).
text=$work/Größe.txt
printf 'Die Straße, die STRASSE und die straße.\r\nÉcole école ECOLE café cafe naïve\r\nthe The THE the\r\n' >"$text"
(cd "$work" && "$linux_rank" "Größe.txt") >"$work/linux.out"
(cd "$work" && "$wine" "$top/lexitally-rank.exe" "Größe.txt") >"$work/windows.out" 2>"$work/windows.err" ||
  fail "lexitally-rank.exe from the zip failed: $(cat "$work/windows.err")"
if cmp -s "$work/linux.out" "$work/windows.out" && [ -s "$work/linux.out" ]; then
  pass "lexitally-rank.exe from the zip ranks as the Linux one does"
else
  fail "lexitally-rank.exe from the zip ranks differently:"$'\n'"$(diff "$work/linux.out" "$work/windows.out" | head -20)"
fi
(cd "$work" && "$linux_rank" -o linux-saved.txt "Größe.txt" && "$wine" "$top/lexitally-rank.exe" -o windows-saved.txt "Größe.txt") ||
  fail "lexitally-rank -o failed"
cmp -s "$work/linux-saved.txt" "$work/windows-saved.txt" || fail "lexitally-rank.exe -o writes other bytes than the Linux one"

# Lexitally.exe on the offscreen platform. The zip ships the Windows platform
# only; the offscreen one and the fonts it draws with (in lib/fonts below the
# prefix qt.conf names) are added for the test. The program has no option to
# end by itself: it counts as come up when, alive, it loaded its platform and
# the .ico reader for its window icon and then waits idle in its event loop;
# the test then ends it.
qt_prefix=$(sed -n 's/^Prefix *= *//p' "$top/qt.conf" | tr -d '\r')
gui=$work/gui
cp -r "$top" "$gui"
cp "$qt/plugins/platforms/qoffscreen.dll" "$gui/plugins/platforms/"
mkdir -p "$gui/$qt_prefix/lib/fonts"
cp /usr/share/fonts/truetype/liberation/LiberationSans-*.ttf "$gui/$qt_prefix/lib/fonts/"
# Wine passes on no QT_* variable from Linux; the Windows side's own
# environment (the registry's) reaches the program.
"$wine" reg add 'HKCU\Environment' /v QT_DEBUG_PLUGINS /d 1 /f >/dev/null
"$wine" reg add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /d 1 /f >/dev/null
(cd "$work" && exec "$wine" "$gui/Lexitally.exe" -platform offscreen) >"$work/gui.out" 2>"$work/gui.err" &
gui_pid=$!
# CPU time used, from /proc (field 3 is the state: Z once it has ended).
cpu() { awk '$3 == "Z" { print "gone"; next } { print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo gone; }
# A first program in a new prefix waits a while for Wine's desktop process.
loaded() {
  grep -q 'qoffscreen.dll" loaded library' "$work/gui.err" && grep -q 'qico.dll" loaded library' "$work/gui.err"
}
last=-1
idle=0
for _ in $(seq 1 300); do
  sleep 0.2
  now=$(cpu "$gui_pid")
  [ "$now" = gone ] && break
  if [ "$now" = "$last" ]; then idle=$((idle + 1)); else idle=0; fi
  last=$now
  [ "$idle" -ge 10 ] && loaded && break
done
if [ "$(cpu "$gui_pid")" = gone ]; then
  wait "$gui_pid" && code=0 || code=$?
  fail "Lexitally.exe ended by itself (exit code $code): $(tail -5 "$work/gui.err")"
else
  kill "$gui_pid"
  wait "$gui_pid" 2>/dev/null || true
  if ! loaded; then
    fail "Lexitally.exe did not load its platform and the .ico reader in a minute: $(grep -i 'loaded\|error\|fail' "$work/gui.err" | head -5)"
  elif [ "$idle" -lt 10 ]; then
    fail "Lexitally.exe never came to wait in its event loop"
  elif grep -qi 'could not\|cannot\|failed\|error' "$work/gui.err"; then
    fail "Lexitally.exe reported: $(grep -i 'could not\|cannot\|failed\|error' "$work/gui.err" | head -5)"
  else
    pass "Lexitally.exe from the zip came up on the offscreen platform and waited for the user"
  fi
fi
"$wine" reg delete 'HKCU\Environment' /v QT_DEBUG_PLUGINS /f >/dev/null
"$wine" reg delete 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /f >/dev/null

# --- The installer --------------------------------------------------------
program_files="$WINEPREFIX/drive_c/Program Files/Lexitally"
# Every user's Start menu, where a per-machine install puts its entry; Wine's
# msiexec takes the installing user's instead.
shortcuts=("$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Lexitally.lnk"
           "$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Lexitally.lnk")
shortcut() { for s in "${shortcuts[@]}"; do [ -f "$s" ] && echo "$s"; done; }
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# The uninstall entries named Lexitally, as "key|DisplayVersion|Publisher|DisplayIcon".
entries() {
  "$wine" reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r' | awk '
    /^HKEY_/ { if (name == "Lexitally") print key "|" version "|" publisher "|" icon; key = $0; name = version = publisher = icon = ""; next }
    $1 == "DisplayName" { sub(/^ *DisplayName +REG_SZ +/, ""); name = $0 }
    $1 == "DisplayVersion" { sub(/^ *DisplayVersion +REG_SZ +/, ""); version = $0 }
    $1 == "Publisher" { sub(/^ *Publisher +REG_SZ +/, ""); publisher = $0 }
    $1 == "DisplayIcon" { sub(/^ *DisplayIcon +REG_SZ +/, ""); icon = $0 }
    END { if (name == "Lexitally") print key "|" version "|" publisher "|" icon }'
}
# The icon that Add or remove programs shows for an installed product: the
# entry's DisplayIcon or, for an MSI, the product's ProductIcon.
product_icon() {
  "$wine" reg query 'HKCR\Installer\Products' /s 2>/dev/null | tr -d '\r' | awk '
    /^HKEY_/ { if (name == "Lexitally") print icon; name = icon = ""; next }
    $1 == "ProductName" { sub(/^ *ProductName +REG_SZ +/, ""); name = $0 }
    $1 == "ProductIcon" { sub(/^ *ProductIcon +REG_SZ +/, ""); icon = $0 }
    END { if (name == "Lexitally") print icon }'
}
windows_path() { "$wine" winepath -u "$1" 2>/dev/null; }
check_installed() {  # version, files expected, files not expected
  local want=$1
  local list
  list=$(entries)
  if [ "$(grep -c . <<<"$list")" -ne 1 ]; then
    fail "after installing $want there are not one but $(grep -c . <<<"$list") uninstall entries: $list"
  else
    IFS='|' read -r key got publisher icon <<<"$list"
    [ "$got" = "$want" ] || fail "the uninstall entry says version '$got', not $want"
    [ "$publisher" = "The Lexitally developers" ] || fail "the uninstall entry's publisher is '$publisher'"
    [ -n "$icon" ] || icon=$(product_icon)
    if [ -z "$icon" ] || [ ! -f "$(windows_path "$icon")" ]; then
      fail "the uninstall entry has no icon file ('$icon')"
    fi
    pass "one uninstall entry: $key, $got, $publisher, icon $icon"
  fi
  local link
  link=$(shortcut)
  if [ "$(grep -c . <<<"$link")" -ne 1 ]; then
    fail "not one Start-menu entry Lexitally.lnk but: $link"
  elif ! grep -qa 'Lexitally.exe' "$link"; then
    fail "the Start-menu entry does not lead to Lexitally.exe"
  else
    pass "Start-menu entry ${link#"$WINEPREFIX"/}"
  fi
}

"$wine" msiexec /i "$msi" /qn >"$work/msi-install.log" 2>&1 || fail "msiexec /i failed: $(tail -5 "$work/msi-install.log")"
for f in Lexitally.exe lexitally-rank.exe Qt6Core.dll LICENSE.txt plugins/platforms/qwindows.dll; do
  [ -f "$program_files/$f" ] || fail "the installer put no $f into Program Files\\Lexitally"
done
(cd "$work" && "$wine" "$program_files/lexitally-rank.exe" "Größe.txt") >"$work/installed.out" 2>&1 ||
  fail "the installed lexitally-rank.exe failed: $(cat "$work/installed.out")"
cmp -s "$work/linux.out" "$work/installed.out" && pass "the installed lexitally-rank.exe ranks as the Linux one" ||
  fail "the installed lexitally-rank.exe ranks differently"
check_installed "$version"

# A later version, with a file less and one more, from the same folder.
IFS=. read -r major minor patch <<<"$version"
later="$major.$minor.$((patch + 1))"
stage=$work/stage-later
cp -r "$top" "$stage"
rm "$stage/plugins/imageformats/qico.dll"
echo "Only in $later" >"$stage/CHANGES.txt"
sed -i "s/$version/$later/" "$stage/README.txt"
cmake -DSTAGE="$stage" -DVERSION="$later" -DOUTPUT="$work/later.msi" -DSOURCE_DIR="$repo" \
  "-DPUBLISHER=The Lexitally developers" -DADDRESS=https://www.example.org "-DDESCRIPTION=A later version" \
  -P "$repo/cmake/BuildMsi.cmake" >"$work/later-build.log" 2>&1 || fail "the later installer did not build: $(tail "$work/later-build.log")"
"$wine" msiexec /i "$work/later.msi" /qn >"$work/msi-upgrade.log" 2>&1 || fail "msiexec /i of $later failed"
[ -f "$program_files/CHANGES.txt" ] || fail "the later version's new file is not installed"
[ ! -e "$program_files/plugins/imageformats/qico.dll" ] || fail "the earlier version's file is left behind"
grep -q "$later" "$program_files/README.txt" 2>/dev/null || fail "README.txt is not the later version's"
check_installed "$later"

"$wine" msiexec /x "$work/later.msi" /qn >"$work/msi-remove.log" 2>&1 || fail "msiexec /x failed"
[ -z "$(entries)" ] || fail "after uninstalling, an uninstall entry is left: $(entries)"
left=$(find "$program_files" -type f 2>/dev/null | head -5)
[ -z "$left" ] || fail "after uninstalling, files are left: $left"
if [ -d "$program_files" ]; then
  echo "note: empty folders left in Program Files\\Lexitally: $(cd "$program_files" && find . -mindepth 1 -type d | tr '\n' ' ')"
fi
[ -z "$(shortcut)" ] || fail "after uninstalling, the Start-menu entry is left"
pass "uninstalled"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "All Windows package checks passed"
