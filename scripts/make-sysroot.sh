#!/usr/bin/env bash
# make-sysroot.sh ARCH DIR: unpacks Debian's packages for ARCH (armel or arm64)
# into DIR, as much of a root file system as cross-building the game and its
# tests and running them under qemu-user needs.
#
# The packages are downloaded with a private apt state (the host's sources,
# the foreign architecture only, an empty package status) and unpacked with
# dpkg-deb -x, never installed: the host's own packages and its dpkg
# architectures stay untouched, and foreign -dev packages that cannot be
# co-installed with the native ones (libsdl1.2-dev, libmad0-dev) are no
# problem. Downloads and package lists are kept in BIGTOP_SYSROOT_CACHE
# (default ~/.cache/bigtop-sysroot). A second run with the same package list
# does nothing; remove DIR to make it again.
set -euo pipefail

usage() {
  echo "usage: $0 armel|arm64 DIR" >&2
  exit 2
}
[ $# -eq 2 ] || usage
arch=$1
case "$arch" in
  armel) triplet=arm-linux-gnueabi ;;
  arm64) triplet=aarch64-linux-gnu ;;
  *) usage ;;
esac
mkdir -p "$2"
dir=$(cd "$2" && pwd)
# DIR is replaced as a whole: never a folder this script did not make.
if [ -n "$(ls -A "$dir")" ] && [ ! -f "$dir/.bigtop-sysroot" ]; then
  echo "$dir is not empty and not a sysroot made by $0" >&2
  exit 1
fi

# Headers, static libraries and link-time symlinks: only these packages' own
# files are needed, not what they depend on (a compiler, the native tools,
# half of X and Mesa).
devPackages=(libsdl1.2-dev libsdl-mixer1.2-dev libgtest-dev libgmock-dev)
# Shared libraries the game links against and loads, with all they need.
runtimePackages=(libsdl1.2debian libsdl-mixer1.2)
# Pulled in by the runtime libraries but holding no library anyone loads here.
notNeeded=" dpkg tar sysvinit-utils lsb-base readline-common timgm6mb-soundfont x11-common xkb-data "

stamp="$dir/.bigtop-sysroot"
want="$arch ${devPackages[*]} + ${runtimePackages[*]} - ${notNeeded} $(sha256sum <"$0" | cut -c1-16)"
if [ -f "$stamp" ] && [ "$(head -n1 "$stamp")" = "$want" ]; then
  exit 0
fi

cache=${BIGTOP_SYSROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/bigtop-sysroot}/$arch
mkdir -p "$cache/lists/partial" "$cache/archives/partial" "$cache/debs"
touch "$cache/status"
aptOptions=(
  -q -o "Dir::State::Lists=$cache/lists" -o "Dir::State::status=$cache/status"
  -o "Dir::Cache=$cache/archives" -o "Dir::Cache::archives=$cache/archives"
  -o "APT::Architecture=$arch" -o "APT::Architectures::=$arch"
  -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root"
)
updateLists() { apt-get "${aptOptions[@]}" update >/dev/null; }
ls "$cache/lists/"*_binary-"${arch}"_Packages* >/dev/null 2>&1 || updateLists

# The exact package=version set: what installing the runtime libraries on
# an empty ARCH system would bring, less the notNeeded ones, plus the -dev
# packages themselves.
resolve() {
  {
    apt-get "${aptOptions[@]}" -s --no-install-recommends install "${runtimePackages[@]}" |
      awk '$1 == "Inst" { gsub(/[()]/, "", $3); print $2 "=" $3 }'
    apt-cache "${aptOptions[@]}" show --no-all-versions "${devPackages[@]}" |
      awk '/^Package:/ { p = $2 } /^Version:/ { print p "=" $2 }'
  } | while IFS= read -r entry; do
    case "$notNeeded" in *" ${entry%%=*} "*) continue ;; esac
    echo "$entry"
  done | LC_ALL=C sort -u
}
packages=$(resolve)

# apt-get download names files NAME_VERSION_ARCH.deb with ':' as %3a.
debFile() {
  local name=${1%%=*} version=${1#*=} a
  version=${version//:/%3a}
  for a in "$arch" all; do
    [ -f "$cache/debs/${name}_${version}_$a.deb" ] && echo "$cache/debs/${name}_${version}_$a.deb" && return
  done
  return 1
}
fetch() {
  local missing=() entry
  for entry in $packages; do debFile "$entry" >/dev/null || missing+=("$entry"); done
  [ ${#missing[@]} -eq 0 ] || (cd "$cache/debs" && apt-get "${aptOptions[@]}" download "${missing[@]}" >/dev/null)
}
if ! fetch; then
  # The archive moved on since the lists were fetched: fetch them again.
  updateLists
  packages=$(resolve)
  fetch
fi

# Unpack into a fresh tree beside DIR and swap it in, so a broken run never
# leaves half a sysroot behind a valid stamp.
work="$dir.new"
rm -rf "$work"
mkdir -p "$work"
for entry in $packages; do dpkg-deb -x "$(debFile "$entry")" "$work"; done

# Absolute symlinks (/lib/ld-linux.so.3 -> /lib/arm-linux-gnueabi/...) would
# point into the host: make them relative inside the tree.
find "$work" -type l -lname '/*' -print0 | while IFS= read -r -d '' link; do
  target=$(readlink "$link")
  ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$work$target")" "$link"
done
# Documentation, manuals and locales: nothing builds or runs from them.
rm -rf "$work/usr/share/doc" "$work/usr/share/man" "$work/usr/share/locale" "$work/usr/share/lintian"

{
  echo "$want"
  echo "$packages"
} >"$work/.bigtop-sysroot"
# Folders, links and the stamp take the newest packaged file's time, so two
# runs over the same packages give the same tree, times included.
latest=$(find "$work" -type f ! -name .bigtop-sysroot -printf '%T@\n' | sort -n | tail -n 1)
find "$work" \( -type d -o -type l -o -name .bigtop-sysroot \) -exec touch -h -d "@$latest" {} +
rm -rf "$dir"
mv "$work" "$dir"
echo "sysroot for $arch ($triplet) in $dir: $(echo "$packages" | wc -l) packages"
