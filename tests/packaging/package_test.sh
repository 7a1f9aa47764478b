#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `cpack -G DEB` from the build tree, then lintian on the package: no error
# and no warning. A package without a maintainer is refused with a message.
#   package_test.sh BUILD_DIR
set -uo pipefail
build=$1
maintainer="Quillmoor packaging <packaging@example.org>"

for tool in cpack dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool not found (cmake, dpkg-dev): the package is not built"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "$*"
  failed=1
}

# The cache of a test build may name a maintainer already; an empty one on
# cpack's command line stands for a tree configured without it.
if cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/none" -D QUILLMOOR_MAINTAINER= \
  -D CPACK_DEBIAN_PACKAGE_MAINTAINER= >"$work/none.log" 2>&1; then
  fail "cpack built a package without a maintainer"
elif ! grep -q 'The package needs a maintainer' "$work/none.log"; then
  fail "cpack refused a package without a maintainer but did not say why: $(cat "$work/none.log")"
fi

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" -D QUILLMOOR_MAINTAINER="$maintainer" \
  >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
package=$(ls "$work"/quillmoor_*.deb)
for field in "Maintainer: $maintainer" "Section: utils"; do
  dpkg-deb --field "$package" "${field%%:*}" | grep -qxF "${field#*: }" || fail "the package has no '$field'"
done
description=$(dpkg-deb --field "$package" Description)
for option in --check --list --import; do
  grep -q -- "$option" <<<"$description" || fail "the package's description does not name $option"
done
contents=$(dpkg-deb --contents "$package")
for file in ./usr/bin/quillmoor ./usr/share/man/man1/quillmoor.1.gz \
  ./usr/share/bash-completion/completions/quillmoor ./usr/share/doc/quillmoor/copyright \
  ./usr/share/doc/quillmoor/changelog.Debian.gz; do
  grep -q " $file\$" <<<"$contents" || fail "the package has no $file"
done

if ! command -v lintian >/dev/null; then
  echo "lintian not found: the package is built but not checked (scripts/install-deps installs lintian)"
  [ "$failed" -eq 0 ] && exit 77
  exit 1
fi
# lintian warns when run as root, which CI does; that line is not a finding.
lintian --fail-on error,warning "$package" >"$work/lintian.log" 2>&1 || failed=1
grep -v '^running with root privileges is not recommended!$' "$work/lintian.log"
[ "$failed" -eq 0 ] && echo "$(basename "$package"): lintian found no error and no warning"
exit "$failed"
