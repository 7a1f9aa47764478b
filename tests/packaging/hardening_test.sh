#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The built program's ELF shows the hardening of an optimised build: a
# position-independent executable, relocations resolved at start and then
# read only, fortified libc calls and the stack protector.
set -uo pipefail
binary=$1

if ! command -v readelf >/dev/null; then
  echo "readelf not found (binutils): the hardening check is skipped"
  exit 77
fi

failed=0
fail() {
  echo "$binary: $*"
  failed=1
}

header=$(readelf --file-header --wide "$binary") || exit 1
dynamic=$(readelf --dynamic --wide "$binary") || exit 1
segments=$(readelf --program-headers --wide "$binary") || exit 1
imports=$(readelf --dyn-syms --wide "$binary" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }') || exit 1

grep -Eq 'Type: +DYN' <<<"$header" || fail "not position-independent: $(grep 'Type:' <<<"$header")"
grep -Eq 'FLAGS_1.*PIE' <<<"$dynamic" || fail "no PIE flag in the dynamic section"
grep -Eq '\(FLAGS\).*BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "symbols are bound lazily (no BIND_NOW)"
grep -q 'GNU_RELRO' <<<"$segments" || fail "no read-only relocation segment (GNU_RELRO)"
fortified=$(grep -E '^__[a-z_]+_chk$' <<<"$imports" | grep -v '^__stack_chk_fail$' | paste -sd' ' -)
[ -n "$fortified" ] || fail "calls no fortified libc function (__*_chk)"
grep -qx '__stack_chk_fail' <<<"$imports" || fail "no stack protector (__stack_chk_fail)"

[ "$failed" -eq 0 ] && echo "$binary: PIE, BIND_NOW, GNU_RELRO, stack protector; fortified calls: $fortified"
exit "$failed"
