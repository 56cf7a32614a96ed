#!/usr/bin/env bash
# The packages, from a build configured as the package preset does (Release,
# prefix /usr, binary in games, Debian's hardening flags):
#   1. the source tarball holds everything tracked and no build trees or VCS,
#      and unpacked it configures on its own;
#   2. CPack makes the .deb from the build; its control data and file list
#      are checked and lintian finds no error in it;
#   3. unpacked into a scratch root, its menu entry and AppStream metadata
#      validate, and its menu entry's command starts the installed game as
#      far as the first frame; SIGTERM then ends it.
#   test-package.sh BUILD_DIR   (run from the repository root)
set -euo pipefail
started=$SECONDS
step() { echo "== package: $* ($((SECONDS - started)) s)"; }
fail() { echo "FAIL: $*"; exit 1; }
[ -f CMakeLists.txt ] && [ -d dist ] || { echo "test-package.sh: run it from the repository root"; exit 2; }
build=$(readlink -f "${1:?usage: test-package.sh BUILD_DIR}")
[ -f "$build/CPackConfig.cmake" ] || fail "$build is not a configured build"
version=$(sed -n 's/^project(BigTopBounce VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"
appId=example.bigtopbounce.BigTopBounce
work=$build/package-check
rm -rf "$work"
mkdir -p "$work"
game=""
cleanup() { [ -z "$game" ] || kill -KILL "$game" 2>/dev/null || true; }
trap cleanup EXIT

step "source tarball"
(cd "$work" && cpack --config "$build/CPackSourceConfig.cmake" >/dev/null)
tarball=$work/bigtop-$version.tar.gz
[ -f "$tarball" ] || fail "no $tarball"
tar -tzf "$tarball" | sed "s|^bigtop-$version/||" | sort >"$work/tarball.list"
if grep -E '(^|/)(\.git|node_modules)(/|$)|^(build[^/]*|out)/' "$work/tarball.list"; then
  fail "the tarball holds build trees, VCS data or node_modules (above)"
fi
git ls-files | sort | comm -23 - "$work/tarball.list" >"$work/missing.list"
[ ! -s "$work/missing.list" ] || { cat "$work/missing.list"; fail "tracked files missing from the tarball (above)"; }
# Holding every tracked file, it builds as this tree does; that it stands
# alone (no git, no download) shows in its configuring.
tar -xzf "$tarball" -C "$work"
cmake -S "$work/bigtop-$version" -B "$work/tarball-build" -DBIGTOP_TESTS=OFF >/dev/null ||
  fail "the unpacked tarball does not configure"

step "the .deb"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$build/bigtop_${version}-1_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb"

step "control data, contents, menu entry and metainfo"
root=$work/root
scripts/check-deb.sh "$deb" "$version" "$root"

step "lintian"
# Its one warning, initial-upload-closes-no-bugs, asks for the ITP bug that a
# package for the Debian archive would close; this one is not for the archive.
lintian --fail-on error "$deb"

step "the installed game"
grep -q ', stripped' <<<"$(file "$root/usr/games/bigtop")" || fail "the installed binary is not stripped"
[ "$("$root/usr/games/bigtop" --version)" = "bigtop $version" ] || fail "the installed game does not say it is $version"

step "the menu entry starts the installed game"
# The entry's Exec line with the desktop-entry escapes undone is a shell
# command line; pointed at the scratch root, it runs as a menu would run it.
command=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$appId.desktop" | sed 's/\\\\/\\/g; s|/usr/games/bigtop|'"$root"'/usr/games/bigtop|')
home=$work/home
mkdir -p "$home"
record=$work/session.replay
env -i PATH="$PATH" HOME="$home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BIGTOP_RECORD="$record" \
  sh -c "exec $command" >"$work/game.out" 2>&1 &
game=$!
for _ in $(seq 300); do
  grep -q '^# first frame at [0-9]* ms' "$record" 2>/dev/null && break
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
grep '^# first frame at' "$record" || { cat "$work/game.out"; fail "no first frame recorded"; }
[ -f "$home/.local/share/bigtop/score.dat" ] || fail "the menu entry did not start the game in ~/.local/share/bigtop"
kill -TERM "$game"
status=0
wait "$game" || status=$?
game=""
[ "$status" = 0 ] || { cat "$work/game.out"; fail "the game ended with status $status after SIGTERM"; }
echo "package checks passed in $((SECONDS - started)) s"
