#!/usr/bin/env bash
# style_rejects.sh: shows scripts/check-style.sh small repositories it must
# reject (a file clang-format would change, one cppcheck finds an error in,
# one clang-tidy warns about) and a clean one it must pass. Each repository
# is made here with the house's own .clang-format and .clang-tidy and a copy
# of the script, and its compile commands name its own files.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/needs.sh"
needTools git clang-format cppcheck clang-tidy c++
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

clean='// A clean unit: nothing for any of the checks to say.
#include <cstdio>

int main()
{
    std::puts("hello");
    return 0;
}'

# makeRepo NAME [FILE CONTENT]: a repository with the clean unit, and FILE
# (under src/) holding CONTENT when given.
makeRepo() {
  local dir=$work/$1 file
  mkdir -p "$dir/scripts" "$dir/src" "$dir/build"
  cp "$root/scripts/check-style.sh" "$dir/scripts/"
  cp "$root/.clang-format" "$root/.clang-tidy" "$dir/"
  printf '%s\n' "$clean" >"$dir/src/clean.cpp"
  [ $# -lt 3 ] || printf '%s\n' "$3" >"$dir/src/$2"
  {
    echo "["
    local first=1
    for file in "$dir"/src/*.cpp; do
      [ "$first" = 1 ] || echo ","
      first=0
      echo "{\"directory\": \"$dir\", \"file\": \"$file\", \"command\": \"c++ -std=c++20 -c $file -o /dev/null\"}"
    done
    echo "]"
  } >"$dir/build/compile_commands.json"
  git -C "$dir" init -q
  git -C "$dir" add -A
}

# expectRejected NAME FILE: the check fails in that repository, naming FILE.
expectRejected() {
  local out status=0
  out=$("$work/$1/scripts/check-style.sh" "$work/$1/build" 2>&1) || status=$?
  [ "$status" != 0 ] || { fail "$1: passed, but src/$2 is at fault"; return; }
  grep -qF "src/$2" <<<"$out" || fail "$1: rejected without naming src/$2: $out"
}

makeRepo clean
"$work/clean/scripts/check-style.sh" "$work/clean/build" >"$work/clean.out" 2>&1 ||
  fail "clean: rejected a repository with nothing wrong: $(cat "$work/clean.out")"

makeRepo format unformatted.cpp 'int  twice( int v ) {return v*2;}'
expectRejected format unformatted.cpp

# Found by cppcheck alone: clang-tidy's checks have nothing to say here.
makeRepo cppcheck unset.cpp '// A constructor that leaves a member unset.
class Counter {
  public:
    Counter() {}
    int value() const { return count; }

  private:
    int count;
};'
expectRejected cppcheck unset.cpp

# Found by clang-tidy alone (a needless copy).
makeRepo tidy copies.cpp '// Copies a string it only reads.
#include <string>

std::size_t lengthOf(const std::string& text)
{
    const std::string copy = text;
    return copy.size();
}'
expectRejected tidy copies.cpp

[ "$failures" = 0 ] || exit 1
echo "the style check rejects each finding and passes the clean repository"
