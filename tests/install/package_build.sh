#!/usr/bin/env bash
# Builds the Debian package from the build tree once, for the package checks.
#   package_build.sh <build dir> <output folder>
set -euo pipefail
build=$1 out=$2
rm -rf "$out"
mkdir -p "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; exit 1; }
ls "$out"/kelmory_*.deb
