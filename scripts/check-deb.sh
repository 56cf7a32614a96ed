#!/usr/bin/env bash
# The desktop game's .deb as Debian and a player's desktop expect it: its
# control data; the mode, owner and path of every file; and, unpacked into
# ROOT, its changelog, menu entry and AppStream metadata. Fails naming the
# first thing wrong.
#   check-deb.sh DEB VERSION ROOT   (run from the repository root: the
#                                    metainfo's screenshots are in docs/)
set -euo pipefail
fail() { echo "FAIL: $*"; exit 1; }
[ $# = 3 ] || { echo "usage: check-deb.sh DEB VERSION ROOT"; exit 2; }
deb=$1 version=$2 root=$3
appId=example.bigtopbounce.BigTopBounce
contents=$(mktemp)
trap 'rm -f "$contents"' EXIT

control=$(dpkg-deb -f "$deb")
echo "$control" | grep -E '^(Version|Section|Depends):'
for field in "Package: bigtop" "Version: ${version}-1" "Section: games" "Priority: optional"; do
  grep -qx "$field" <<<"$control" || fail "control lacks '$field'"
done
depends=$(echo "$control" | sed -n 's/^Depends: //p')
grep -qE '(^|, )libsdl1\.2debian \([^)]*\) \| libsdl1\.2-compat-shim(,|$)' <<<"$depends" || fail "SDL 1.2 not as classic-or-compat: $depends"
grep -qE '(^|, )libsdl-mixer1\.2( \(|,|$)' <<<"$depends" || fail "no SDL_mixer 1.2 in: $depends"
grep -qE '(^|, )libc6 \(>= ' <<<"$depends" || fail "no versioned libc6 in: $depends"
dpkg-deb -c "$deb" >"$contents"
# Mode, owner and path of every file a player and Debian expect.
for entry in \
  "-rwxr-xr-x root/root ./usr/games/bigtop" \
  "-rw-r--r-- root/root ./usr/share/man/man6/bigtop.6.gz" \
  "-rw-r--r-- root/root ./usr/share/doc/bigtop/copyright" \
  "-rw-r--r-- root/root ./usr/share/doc/bigtop/changelog.gz" \
  "-rw-r--r-- root/root ./usr/share/doc/bigtop/changelog.Debian.gz" \
  "-rw-r--r-- root/root ./usr/share/applications/$appId.desktop" \
  "-rw-r--r-- root/root ./usr/share/metainfo/$appId.metainfo.xml" \
  "-rw-r--r-- root/root ./usr/share/icons/hicolor/256x256/apps/bigtop.png" \
  "-rw-r--r-- root/root ./usr/share/icons/hicolor/128x128/apps/bigtop.png" \
  "-rw-r--r-- root/root ./usr/share/icons/hicolor/64x64/apps/bigtop.png"; do
  read -r mode owner path <<<"$entry"
  awk -v m="$mode" -v o="$owner" -v p="$path" '$1 == m && $2 == o && $6 == p { found = 1 } END { exit !found }' \
    "$contents" || fail "not in the .deb as $mode $owner: $path"
done
awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { print; bad = 1 } END { exit bad }' "$contents" || fail "directories not 0755 (above)"
awk '$1 ~ /w.$/ || $1 ~ /w...$/ || $2 != "root/root" { print; bad = 1 } END { exit bad }' "$contents" ||
  fail "group- or world-writable entries, or not owned by root (above)"

rm -rf "$root"
dpkg-deb -x "$deb" "$root"
grep -q "^$version " <<<"$(zcat "$root/usr/share/doc/bigtop/changelog.gz")" || fail "changelog.gz has no $version entry"
menu=$root/usr/share/applications/$appId.desktop
desktop-file-validate "$menu" || fail "the menu entry $menu does not validate (above)"
metainfo=$root/usr/share/metainfo/$appId.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "the metainfo $metainfo does not validate (above)"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo lacks release $version"
# Every screenshot named in the metainfo is a picture in docs/.
for shot in $(sed -n 's|.*<image>.*/\([^/<]*\)</image>.*|\1|p' "$metainfo"); do
  [ -f "docs/$shot" ] || fail "screenshot $shot is not in docs/"
done
echo "the .deb's control data, contents, menu entry and metainfo are as expected"
