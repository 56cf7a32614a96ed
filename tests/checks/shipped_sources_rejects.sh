#!/usr/bin/env bash
# shipped_sources_rejects.sh: shows scripts/check-shipped-sources.sh small
# Ninja builds it must reject (a shipped target that compiles a file from
# tests/, one from tools/, one that includes a header from bench/) and a clean
# one it must pass. Each build is written here, compiled with the system's
# C compiler, so that Ninja's inputs and its dependency log are real.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/needs.sh"
needTools ninja cc
root=$(cd "$here/../.." && pwd)
check=$root/scripts/check-shipped-sources.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A file of the repository from each folder the product must not use: the
# case's build compiles or includes it, as a slip in a CMake list would.
testFile=$root/tests/checks/fixtures/hook.c
toolFile=$root/tools/checks/hook.c
benchHeader=$root/bench/checks/hook.h

# makeBuild NAME SOURCES... [include:HEADER]: a build folder whose target
# `game` links the objects of SOURCES; a source of the folder's own
# (main.c) includes HEADER when one is named. Built once, so Ninja's log
# holds each object's headers.
makeBuild() {
  local dir=$work/$1 objects="" n=0 source
  shift
  mkdir -p "$dir"
  {
    echo 'rule cc'
    echo '  command = cc -MD -MF $out.d -c $in -o $out'
    echo '  depfile = $out.d'
    echo '  deps = gcc'
    echo 'rule link'
    echo '  command = cc $in -o $out'
  } >"$dir/build.ninja"
  echo 'int hook(void); int main(void) { return hook(); }' >"$dir/main.c"
  for source in "$dir/main.c" "$@"; do
    case "$source" in
    include:*)
      sed -i "1i #include \"${source#include:}\"" "$dir/main.c"
      continue
      ;;
    esac
    n=$((n + 1))
    echo "build o$n.o: cc $source" >>"$dir/build.ninja"
    objects+=" o$n.o"
  done
  echo "build game: link$objects" >>"$dir/build.ninja"
  ninja -C "$dir" game >/dev/null
}

# expectRejected NAME OFFENDER: the check fails on the build and names the file.
expectRejected() {
  local out status=0
  out=$("$check" "$work/$1" game 2>&1) || status=$?
  [ "$status" != 0 ] || { fail "$1: passed, but it is built from $2"; return; }
  grep -qF "$2" <<<"$out" || fail "$1: rejected without naming $2: $out"
}

# The stand-ins the product's own build would never touch; a clean build
# takes its hook from a file of its own folder.
echo 'int hook(void) { return 0; }' >"$work/own-hook.c"
makeBuild clean "$work/own-hook.c"
"$check" "$work/clean" game >/dev/null || fail "clean: rejected a build made only of its own files"

makeBuild compiles-test "$testFile"
expectRejected compiles-test "$testFile"
makeBuild compiles-tool "$toolFile"
expectRejected compiles-tool "$toolFile"
# A header reaches the build only through the dependency log.
makeBuild includes-bench "$work/own-hook.c" "include:$benchHeader"
expectRejected includes-bench "$benchHeader"
# Two shipped targets, the bad one first: the clean one after it must not
# make the check pass.
echo 'build main-only: phony o1.o' >>"$work/compiles-test/build.ninja"
"$check" "$work/compiles-test" main-only >/dev/null || fail "main-only: rejected a target made of its own file"
"$check" "$work/compiles-test" game main-only >/dev/null && fail "a bad target before a clean one passed"
# A target the build does not have is an error, not a pass.
"$check" "$work/clean" no-such-target >/dev/null 2>&1 && fail "an unknown target passed"

[ "$failures" = 0 ] || exit 1
echo "the shipped-sources check rejects every bad build and passes the clean one"
