#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `cmake --install` into a temporary prefix, staged with DESTDIR: the tree it
# lays out, the installed program's --version and its manual page read with
# `man -l`.
#   install_test.sh BUILD_DIR VERSION stripped|unstripped
set -uo pipefail
build=$1 version=$2 strip=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=/opt/quillmoor-test
root=$work/stage$prefix

failed=0
fail() {
  echo "$*"
  failed=1
}

DESTDIR=$work/stage cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }

# Every file installed, and nothing else: the README's list of them.
expected="bin/quillmoor
share/bash-completion/completions/quillmoor
share/doc/quillmoor/README.md
share/doc/quillmoor/changelog.Debian.gz
share/doc/quillmoor/copyright
share/lintian/overrides/quillmoor
share/man/man1/quillmoor.1.gz"
installed=$(cd "$root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$installed" = "$expected" ] || fail "installed: $(echo $installed); expected: $(echo $expected)"
[ "$failed" -eq 0 ] || exit 1
gzip -t "$root/share/man/man1/quillmoor.1.gz" || fail "the manual page is not gzip-compressed"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
  "$root/share/doc/quillmoor/copyright" || fail "the copyright file is not in the machine-readable format"

first_line=$("$root/bin/quillmoor" --version | head -1)
[ "$first_line" = "quillmoor $version" ] || fail "installed --version says '$first_line', not 'quillmoor $version'"

if command -v readelf >/dev/null; then
  sections=$(readelf --section-headers --wide "$root/bin/quillmoor")
  if [ "$strip" = stripped ]; then
    grep -Eq '\.symtab|\.debug_info' <<<"$sections" && fail "the installed program is not stripped"
  else
    grep -q '\.symtab' <<<"$sections" || fail "the installed program of this build was stripped"
  fi
  readelf --dynamic --wide "$root/bin/quillmoor" | grep -Eq 'RPATH|RUNPATH' &&
    fail "the installed program has an RPATH or RUNPATH"
else
  echo "readelf not found (binutils): strip and RPATH not checked"
fi

if ! command -v man >/dev/null; then
  echo "man not found (man-db): the installed manual page is not read"
  [ "$failed" -eq 0 ] && exit 77
  exit 1
fi
page=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$root/share/man/man1/quillmoor.1.gz" 2>"$work/man.err")
[ -s "$work/man.err" ] && fail "man reports: $(cat "$work/man.err")"
for heading in NAME SYNOPSIS OPTIONS "EXIT STATUS" ENVIRONMENT FILES NOTES "REPORTING BUGS" COPYRIGHT "SEE ALSO"; do
  grep -q "^$heading\$" <<<"$page" || fail "the manual page has no $heading section"
done
grep -q "quillmoor $version" <<<"$page" || fail "the manual page does not carry version $version"

[ "$failed" -eq 0 ] && echo "installed under $prefix (staged in DESTDIR): --version and man -l read back"
exit "$failed"
