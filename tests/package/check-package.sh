#!/usr/bin/env bash
# check-package.sh SOURCE_DIR VERSION APP_ID (the desktop entry's name)
# Builds the Debian package with scripts/package.sh and checks what a user
# gets from it: the programs, desktop entry, icons, manual pages and notices;
# control fields, with Depends naming the package of every library the
# programs link to; a desktop entry that validates and resolves; an AppStream
# entry that validates and names the entry, the programs and this version; lintian
# without errors; and lexitally-rank from the package ranking a text.
set -euo pipefail
source_dir=$1
version=$2
app_id=$3

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

deb=$(bash "$source_dir/scripts/package.sh" | tail -n 1)
echo "package: $deb"
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "lexitally_${version}_${arch}.deb" ] ||
  fail "package file is $(basename "$deb"), not lexitally_${version}_${arch}.deb"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
root=$scratch/root

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = lexitally ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
for name in Section Priority Maintainer Description; do
  [ -n "$(field "$name")" ] || fail "no $name field"
done
depends=$(field Depends)
echo "Depends: $depends"
[ -n "$depends" ] || fail "Depends is empty"

# Every library a program needs is in Depends through the package that holds
# it here, as dpkg-shlibdeps derives it.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for program in usr/bin/lexitally usr/bin/lexitally-rank; do
  if [ ! -x "$root/$program" ]; then
    fail "$program is missing or not executable"
    continue
  fi
  for soname in $(objdump -p "$root/$program" | awk '$1 == "NEEDED" { print $2 }'); do
    owner=$(dpkg-query -S "*/$multiarch/$soname" 2>/dev/null | sed -n 's/^\([^:,]*\).*/\1/p' | head -n 1)
    if [ -z "$owner" ]; then
      fail "$program needs $soname, which no installed package holds"
    elif ! awk -v RS=', *' -v owner="$owner" '$1 == owner { found = 1 } END { exit !found }' <<<"$depends"; then
      fail "$program needs $soname from $owner, which Depends does not name"
    fi
  done
done

# lexitally-rank loads ICU itself when a text needs it, so no NEEDED entry
# names the library: its name is in the program.
loaded=$(strings -a "$root/usr/bin/lexitally-rank" | grep -m 1 '^libicui18n\.so\.[0-9]*$' || true)
if [ -z "$loaded" ]; then
  fail "lexitally-rank names no ICU library to load"
else
  owner=$(dpkg-query -S "*/$multiarch/$loaded" 2>/dev/null | sed -n 's/^\([^:,]*\).*/\1/p' | head -n 1)
  awk -v RS=', *' -v owner="$owner" '$1 == owner { found = 1 } END { exit !found }' <<<"$depends" ||
    fail "lexitally-rank loads $loaded from ${owner:-no installed package}, which Depends does not name"
fi

# Files: one desktop entry, with an AppStream entry of the same name.
for path in \
    usr/share/applications/$app_id.desktop usr/share/metainfo/$app_id.metainfo.xml \
    usr/share/man/man1/lexitally.1.gz usr/share/man/man1/lexitally-rank.1.gz \
    usr/share/doc/lexitally/copyright usr/share/doc/lexitally/changelog.gz; do
  [ -f "$root/$path" ] || fail "$path is missing"
done
for side in 16 32 48 256; do
  png=$root/usr/share/icons/hicolor/${side}x${side}/apps/lexitally.png
  if [ ! -f "$png" ]; then
    fail "no ${side}x${side} icon"
  elif ! file -b "$png" | grep -q "PNG image data, $side x $side,"; then
    fail "${side}x${side} icon is $(file -b "$png")"
  fi
done
for page in lexitally lexitally-rank; do
  gz=$root/usr/share/man/man1/$page.1.gz
  [ -f "$gz" ] || continue
  warnings=$(gzip -dc "$gz" | LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l - 2>&1 >/dev/null || echo "man failed")
  [ -z "$warnings" ] || fail "manual page $page: $warnings"
  gzip -dc "$gz" | grep -q "^\.TH ${page^^} 1 " || fail "manual page $page has no .TH ${page^^} 1 header"
done

# The changelog's latest entry is this version.
if [ -f "$root/usr/share/doc/lexitally/changelog.gz" ]; then
  latest=$(gzip -dc "$root/usr/share/doc/lexitally/changelog.gz" | head -n 1)
  [[ "$latest" == "lexitally ($version) "* ]] || fail "changelog's latest entry is '$latest', not version $version"
fi

# The copyright file is machine-readable and carries the licence of LICENSE,
# held by the holders LICENSE names.
copyright=$root/usr/share/doc/lexitally/copyright
if [ -f "$copyright" ]; then
  head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
    fail "copyright file is not in the machine-readable format"
  holders=$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")
  grep -q "^Copyright: $holders$" "$copyright" || fail "copyright file does not name '$holders'"
  # The licence text (its indented lines, with "." for empty ones) is LICENSE's permission text.
  sed -n 's/^ //p' "$copyright" | sed 's/^\.$//' >"$scratch/licence-in-copyright"
  sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE" >"$scratch/licence"
  diff -u "$scratch/licence" "$scratch/licence-in-copyright" >&2 || fail "copyright file's licence text differs from LICENSE"
fi

# The desktop entry validates, and its Exec and Icon are files of the package.
entries=$(cd "$root/usr/share/applications" && ls)
[ "$entries" = "$app_id.desktop" ] || fail "the desktop entries are: $entries"
entry=$root/usr/share/applications/$app_id.desktop
if [ -f "$entry" ]; then
  messages=$(desktop-file-validate "$entry" 2>&1) || true
  [ -z "$messages" ] || fail "desktop-file-validate: $messages"
  exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$root/usr/bin/$exec_program" ] || fail "Exec=$exec_program is not a program of the package"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  compgen -G "$root/usr/share/icons/hicolor/*/apps/$icon.png" >/dev/null ||
    fail "Icon=$icon is not an icon of the package"
fi

# The AppStream entry validates (warnings fail too) and names the desktop
# entry, the programs and this version.
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
if [ -f "$metainfo" ]; then
  if ! command -v appstreamcli >/dev/null; then
    fail "appstreamcli is not installed (scripts/install-deps.sh installs it)"
  elif ! appstreamcli validate --no-net "$metainfo" >&2; then
    fail "appstreamcli validate rejects $app_id.metainfo.xml"
  fi
  text() { python3 -c 'import sys, xml.etree.ElementTree as t; print("\n".join(e.text or "" for e in t.parse(sys.argv[1]).findall(sys.argv[2])))' "$metainfo" "$1"; }
  attribute() { python3 -c 'import sys, xml.etree.ElementTree as t; print("\n".join(e.get(sys.argv[3]) for e in t.parse(sys.argv[1]).findall(sys.argv[2])))' "$metainfo" "$1" "$2"; }
  [ "$(text id)" = "$app_id" ] || fail "AppStream id is '$(text id)', not $app_id"
  [ "$(text "launchable[@type='desktop-id']")" = "$app_id.desktop" ] ||
    fail "AppStream launchable is '$(text launchable)', not $app_id.desktop"
  [ "$(text provides/binary | sort | tr '\n' ' ')" = "lexitally lexitally-rank " ] ||
    fail "AppStream provides binaries '$(text provides/binary | tr '\n' ' ')'"
  for binary in $(text provides/binary); do
    [ -x "$root/usr/bin/$binary" ] || fail "AppStream names the binary $binary, which the package lacks"
  done
  [ "$(attribute releases/release version | head -n 1)" = "$version" ] ||
    fail "AppStream's latest release is '$(attribute releases/release version | head -n 1)', not $version"
  licence=$(sed -n '1s/ License$//p' "$source_dir/LICENSE")
  [ "$(text metadata_license)" = "$licence" ] && [ "$(text project_license)" = "$licence" ] ||
    fail "AppStream licences are '$(text metadata_license)' and '$(text project_license)', not LICENSE's $licence"
fi

# lexitally-rank from the package ranks a text.
if [ -x "$root/usr/bin/lexitally-rank" ]; then
  ranked=$(printf 'b a b c a b' | "$root/usr/bin/lexitally-rank" | tr -d '\r')
  expected=$(printf 'Word\t\tFrequency\t\tRank\nb\t\t3\t\t1\na\t\t2\t\t2\nc\t\t1\t\t3')
  [ "$ranked" = "$expected" ] || fail "lexitally-rank from the package printed: $ranked"
fi

# lintian: errors fail, the rest is shown.
if ! command -v lintian >/dev/null; then
  fail "lintian is not installed (scripts/install-deps.sh installs it)"
else
  echo "lintian $(lintian --version | sed 's/^Lintian v//'):"
  status=0
  report=$(lintian --display-info --fail-on error "$deb" 2>&1) || status=$?
  grep -v '^running with root privileges' <<<"$report" || true
  [ "$status" -eq 0 ] || fail "lintian reports errors (exit status $status)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package checks passed"
