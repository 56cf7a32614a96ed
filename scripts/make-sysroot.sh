#!/usr/bin/env bash
# make-sysroot.sh ARCH DIR: unpacks Debian's packages for ARCH (armhf, arm64
# or armel) into DIR, as much of a root file system as cross-building the
# game and its tests and running them under qemu-user needs: Debian 11's C
# library (glibc 2.31) with gcc 10's libstdc++ and libgcc, SDL 1.2,
# SDL_mixer 1.2 and GoogleTest. A program built against it asks no more of a
# handheld than glibc 2.31 does.
#
# armhf and arm64 are Debian 11 (bullseye) through and through. Debian 11
# for armel has left the mirror (its long-term support covers armhf, arm64,
# i386 and amd64 only); what stays is the armel C library and C++ runtime
# that bullseye ships for cross compilers (libc6-armel-cross and its
# siblings, architecture all, in /usr/arm-linux-gnueabi) and GoogleTest's
# sources. The armel sysroot takes those for building, and SDL, SDL_mixer and
# what they load from Debian 12 (bookworm) for armel. SDL 1.2 has no
# versioned symbols, so linking against a newer build of it asks nothing more
# of the C library; under qemu the newer C library runs the program as an
# old one would.
#
# The packages come from the host's own Debian mirror (BIGTOP_DEBIAN_MIRROR
# names another), checked with the keys of debian-archive-keyring. They are
# downloaded with a private apt state (those sources only, one architecture,
# an empty package status) and unpacked with dpkg-deb -x, never installed:
# the host's own packages and its dpkg architectures stay untouched, and
# foreign -dev packages that cannot be co-installed with the native ones
# (libsdl1.2-dev, libmad0-dev) are no problem. Downloads and package lists
# are kept in BIGTOP_SYSROOT_CACHE (default ~/.cache/bigtop-sysroot). A
# second run of the same script does nothing; remove DIR to make it again.
#
# make-sysroot.sh armhf|arm64 DIR firmware: instead a Debian 11 root that
# stands for a handheld's firmware, which has SDL 2 but no SDL 1.2: the C
# library, SDL 2 with all it loads to open a window, SDL 2's headers (the
# port's SDL 1.2 subset is compiled against them), and no SDL 1.2 or
# SDL_mixer at all. qemu runs the port's program on it.
set -euo pipefail

usage() {
  echo "usage: $0 armhf|arm64|armel DIR" >&2
  echo "       $0 armhf|arm64 DIR firmware" >&2
  exit 2
}
[ $# -eq 2 ] || { [ $# -eq 3 ] && [ "$3" = firmware ]; } || usage
arch=$1
firmware=${3:-}
case "$arch" in
  armhf) triplet=arm-linux-gnueabihf ;;
  arm64) triplet=aarch64-linux-gnu ;;
  armel) triplet=arm-linux-gnueabi ;;
  *) usage ;;
esac
# armel has no port zip, so no firmware to stand for.
[ -z "$firmware" ] || [ "$arch" != armel ] || usage
mkdir -p "$2"
dir=$(cd "$2" && pwd)
# One maker at a time per sysroot: the test command fetches them in the
# background while it builds, and a configure step may ask at the same time.
exec 9>"$dir.lock"
flock 9
# DIR is replaced as a whole: never a folder this script did not make.
if [ -n "$(ls -A "$dir")" ] && [ ! -f "$dir/.bigtop-sysroot" ]; then
  echo "$dir is not empty and not a sysroot made by $0" >&2
  exit 1
fi

# The first line of the stamp: the architecture and this script's own hash,
# which holds every package choice below. cmake/cross-debian.cmake reads it
# to tell a current sysroot from a stale one without running this script; a
# firmware root's line says so after them, so it never passes for a sysroot.
stamp="$dir/.bigtop-sysroot"
want="$arch $(sha256sum <"$0" | cut -c1-16)${firmware:+ firmware}"
if [ -f "$stamp" ] && [ "$(head -n1 "$stamp")" = "$want" ]; then
  exit 0
fi

hostSuite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
# Shared libraries the game links against and loads, with all they need.
runtimePackages=(libsdl1.2debian libsdl-mixer1.2)
# Pulled in by the runtime libraries but holding no library anyone loads here.
notNeeded=" dpkg tar sysvinit-utils lsb-base readline-common timgm6mb-soundfont x11-common xkb-data "
# Headers, static libraries, start files and link-time symlinks: only these
# packages' own files are needed, not what they depend on (a compiler, the
# native tools, half of X and Mesa). The C and C++ ones are all the compiler
# sees of the target: clang takes them from here, not from the host.
devPackages=(libsdl1.2-dev libsdl-mixer1.2-dev libgtest-dev libgmock-dev)
cRuntimeDev=(libc6-dev libcrypt-dev linux-libc-dev libgcc-10-dev libstdc++-10-dev)
if [ "$arch" = armel ]; then
  suites=(bookworm bookworm-updates)
  # Debian 12's GoogleTest libraries need gcc 12's libstdc++: Debian 11's
  # sources instead, which the build compiles (cmake/toolchain-armel.cmake).
  devPackages=(libsdl1.2-dev libsdl-mixer1.2-dev)
  crossPackages=(libc6-armel-cross libc6-dev-armel-cross linux-libc-dev-armel-cross libgcc-s1-armel-cross
                 libgcc-10-dev-armel-cross libstdc++6-armel-cross libstdc++-10-dev-armel-cross googletest)
else
  suites=(bullseye bullseye-updates)
  devPackages+=("${cRuntimeDev[@]}")
  crossPackages=()
fi
if [ -n "$firmware" ]; then
  # SDL 2 as apt installs it (the C library comes with it), and SDL 2's
  # headers, which the port's SDL 1.2 subset is compiled against.
  runtimePackages=(libsdl2-2.0-0)
  devPackages=(libsdl2-dev)
fi

# The mirror the host's own Debian packages come from (the entry of its
# release's main suite), unless BIGTOP_DEBIAN_MIRROR names one.
mirror=${BIGTOP_DEBIAN_MIRROR:-}
if [ -z "$mirror" ]; then
  mirror=$(apt-get indextargets --no-release-info --format '$(REPO_URI) $(RELEASE)' |
    awk -v suite="$hostSuite" '$2 == suite { print $1; exit }')
fi
if [ -z "$mirror" ]; then
  echo "no Debian mirror for the host's release in its apt sources: set BIGTOP_DEBIAN_MIRROR" >&2
  exit 1
fi
cacheRoot=${BIGTOP_SYSROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/bigtop-sysroot}

# useState NAME ARCH SUITE...: a private apt state in the cache for those
# suites of the mirror and that one architecture; sets cache and aptOptions.
# One maker at a time uses a state (a sysroot and a firmware root share it).
useState() {
  local name=$1 stateArch=$2 suite
  shift 2
  cache=$cacheRoot/$name
  mkdir -p "$cache/lists/partial" "$cache/archives/partial" "$cache/debs" "$cache/parts"
  exec 8>"$cache.lock"
  flock 8
  touch "$cache/status"
  for suite in "$@"; do echo "deb [signed-by=$keyring] $mirror $suite main"; done >"$cache/sources.list"
  aptOptions=(
    -q -o "Dir::State::Lists=$cache/lists" -o "Dir::State::status=$cache/status"
    -o "Dir::Cache=$cache/archives" -o "Dir::Cache::archives=$cache/archives"
    -o "Dir::Etc::SourceList=$cache/sources.list" -o "Dir::Etc::SourceParts=$cache/parts"
    -o "Dir::Etc::Preferences=$cache/preferences" -o "Dir::Etc::PreferencesParts=$cache/parts"
    -o "APT::Architecture=$stateArch" -o "APT::Architectures::=$stateArch" -o "Acquire::Languages=none"
    -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root"
  )
  # Every suite's package list, not just one: a download cut short leaves
  # some behind.
  local lists
  lists=$(find "$cache/lists" -maxdepth 1 -name '*_Packages*' | wc -l)
  [ "$lists" -ge $# ] || updateLists
}
updateLists() { apt-get "${aptOptions[@]}" update >/dev/null; }

# resolve "RUNTIME..." "DEV...": the exact package=version set of the current
# state: what installing RUNTIME on an empty system would bring, less the
# notNeeded ones, plus the DEV packages themselves.
resolve() {
  local runtime dev
  read -r -a runtime <<<"$1"
  read -r -a dev <<<"$2"
  {
    [ ${#runtime[@]} -eq 0 ] || apt-get "${aptOptions[@]}" -s --no-install-recommends install "${runtime[@]}" |
      awk '$1 == "Inst" { gsub(/[()]/, "", $3); print $2 "=" $3 }'
    apt-cache "${aptOptions[@]}" show --no-all-versions "${dev[@]}" |
      awk '/^Package:/ { p = $2 } /^Version:/ { print p "=" $2 }'
  } | while IFS= read -r entry; do
    case "$notNeeded" in *" ${entry%%=*} "*) continue ;; esac
    echo "$entry"
  done | LC_ALL=C sort -u
}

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

# debs "RUNTIME..." "DEV...": adds the .deb files of the current state's set
# to the list to unpack (downloaded when missing) and their names to the stamp.
debs() {
  packages=$(resolve "$1" "$2")
  if ! fetch; then
    # The archive moved on since the lists were fetched: fetch them again.
    updateLists
    packages=$(resolve "$1" "$2")
    fetch
  fi
  echo "$packages" >>"$work/.bigtop-sysroot"
  for entry in $packages; do debFile "$entry" >>"$work.debs"; done
}

# Unpack into a fresh tree beside DIR and swap it in, so a broken run never
# leaves half a sysroot behind a valid stamp.
work="$dir.new"
rm -rf "$work" "$work.debs"
mkdir -p "$work"
echo "$want" >"$work/.bigtop-sysroot"
useState "${suites[0]}-$arch" "$arch" "${suites[@]}"
debs "${runtimePackages[*]}" "${devPackages[*]}"
if [ ${#crossPackages[@]} -gt 0 ]; then
  # Architecture all: any of bullseye's architectures lists them.
  useState bullseye-cross "$(dpkg --print-architecture)" bullseye bullseye-updates
  debs "" "${crossPackages[*]}"
fi
while IFS= read -r file; do dpkg-deb -x "$file" "$work"; done <"$work.debs"
rm "$work.debs"
if [ -n "$firmware" ]; then
  # The firmware stands for a handheld without SDL 1.2: a port that runs
  # here brings its own.
  strays=$(cd "$work" && find . \( -name 'libSDL-1.2*' -o -name 'libSDL_mixer*' \) | LC_ALL=C sort | paste -sd ' ')
  if [ -n "$strays" ]; then
    echo "the $arch firmware root would hold SDL 1.2 or SDL_mixer: $strays" >&2
    exit 1
  fi
fi

# Absolute symlinks (/lib/ld-linux.so.3 -> /lib/arm-linux-gnueabi/...) would
# point into the host: make them relative inside the tree.
find "$work" -type l -lname '/*' -print0 | while IFS= read -r -d '' link; do
  target=$(readlink "$link")
  ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$work$target")" "$link"
done
# Documentation, manuals and locales: nothing builds or runs from them.
rm -rf "$work/usr/share/doc" "$work/usr/share/man" "$work/usr/share/locale" "$work/usr/share/lintian"

# Folders, links and the stamp take the newest packaged file's time, so two
# runs over the same packages give the same tree, times included.
latest=$(find "$work" -type f ! -name .bigtop-sysroot -printf '%T@\n' | sort -n | tail -n 1)
find "$work" \( -type d -o -type l -o -name .bigtop-sysroot \) -exec touch -h -d "@$latest" {} +
rm -rf "$dir"
mv "$work" "$dir"
if [ -n "$firmware" ]; then
  echo "firmware root for $arch ($triplet) in $dir: $(($(wc -l <"$dir/.bigtop-sysroot") - 1)) packages"
else
  echo "sysroot for $arch ($triplet) in $dir: $(($(wc -l <"$dir/.bigtop-sysroot") - 1)) packages"
fi
