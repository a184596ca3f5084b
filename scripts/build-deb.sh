#!/bin/sh
# Builds the Debian package: dpkg-buildpackage -us -uc -b on a copy of the
# tree in OUT/source, so that the tree stays clean and the .deb lands in OUT.
# Usage: scripts/build-deb.sh OUT [JOBS]. DEB_BUILD_OPTIONS is passed on
# (nocheck leaves the tests out); it installs nothing: a missing build
# dependency stops dpkg-buildpackage, which names it.
set -e
out=${1:?usage: build-deb.sh OUT [JOBS]}
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
tree=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)

rm -rf "$out/source"
rm -f "$out"/tessarin_* "$out"/tessarin-dbgsym_*
mkdir "$out/source"
# The tree as it is, without the build folders and version control.
(cd "$tree" && tar --exclude='./build*' --exclude=./.git --exclude='./obj-*' --exclude=./debian/.debhelper \
     --exclude=./debian/tessarin -cf - .) | tar -C "$out/source" -xf -
cd "$out/source"
DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$jobs" dpkg-buildpackage -us -uc -b
