#!/usr/bin/env bash
# deb_rejects.sh BUILD_DIR: shows scripts/check-deb.sh the package build's
# own .deb, which it must pass, and copies of it with one thing wrong each,
# which it must reject naming the offender: the control data, a file's mode
# or owner, a missing file, a directory's mode, the changelog, the menu
# entry and the AppStream metadata. Run from the repository root.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/needs.sh"
needTools dpkg-deb desktop-file-validate appstreamcli
build=$(readlink -f "$1")
version=$(sed -n 's/^project(BigTopBounce VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=$build/bigtop_${version}-1_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAIL: no $deb: the package test makes it"; exit 1; }
appId=example.bigtopbounce.BigTopBounce
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

out=$(scripts/check-deb.sh "$deb" "$version" "$work/root" 2>&1) || fail "the package's own .deb was rejected: $out"

# doctored NAME OFFENDER COMMAND...: a copy of the .deb whose unpacked tree
# (the current folder while COMMAND runs; DEBIAN/ holds the control data)
# COMMAND changes; the check must reject it and name OFFENDER.
doctored() {
  local name=$1 offender=$2 tree=$work/$1 status=0
  shift 2
  rm -rf "$tree"
  dpkg-deb -R "$deb" "$tree"
  (cd "$tree" && "$@")
  local owners=--root-owner-group
  [ "$name" != owner ] || owners=""
  dpkg-deb $owners -Zgzip -z1 -b "$tree" "$work/$name.deb" >/dev/null
  out=$(scripts/check-deb.sh "$work/$name.deb" "$version" "$work/root-$name" 2>&1) || status=$?
  [ "$status" != 0 ] || { fail "$name: passed, but $offender is wrong"; return; }
  grep -qF -- "$offender" <<<"$out" || fail "$name: rejected without naming $offender: $out"
}
metainfo=usr/share/metainfo/$appId.metainfo.xml
menu=usr/share/applications/$appId.desktop

doctored section "Section: games" sed -i 's/^Section: games$/Section: misc/' DEBIAN/control
doctored libc "libc6" sed -i 's/libc6 (>= [^)]*)/libc6/' DEBIAN/control
doctored mode usr/share/man/man6/bigtop.6.gz chmod 0666 usr/share/man/man6/bigtop.6.gz
doctored owner usr/share/doc/bigtop/copyright chown 1000:1000 usr/share/doc/bigtop/copyright
# Files the check does not list one by one are held to the same rules.
doctored owner usr/share/icons/hicolor/32x32/apps/bigtop.png chown 1000:1000 usr/share/icons/hicolor/32x32/apps/bigtop.png
doctored writable usr/share/icons/hicolor/48x48/apps/bigtop.png chmod 0666 usr/share/icons/hicolor/48x48/apps/bigtop.png
doctored missing usr/share/icons/hicolor/64x64/apps/bigtop.png rm usr/share/icons/hicolor/64x64/apps/bigtop.png
doctored folder usr/share/doc/bigtop/ chmod 0775 usr/share/doc/bigtop
doctored changelog "changelog.gz has no $version" sh -c 'printf "0.0.1 old\n" | gzip -9n >usr/share/doc/bigtop/changelog.gz'
doctored menu "$appId.desktop" sed -i '/^Type=/d' "$menu"
doctored metainfo "$appId.metainfo.xml" sed -i "s|<id>$appId</id>||" "$metainfo"
doctored release "release $version" sed -i "s|<release version=\"$version\"|<release version=\"0.0.1\"|" "$metainfo"
doctored screenshot "missing-shot.png" sed -i 's|\(<image>[^<]*/\)[^/<]*</image>|\1missing-shot.png</image>|' "$metainfo"

[ "$failures" = 0 ] || exit 1
echo "the .deb check passes the package and rejects each doctored copy"
