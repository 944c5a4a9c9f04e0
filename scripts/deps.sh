#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
# Usage: scripts/deps.sh run|package|test|web|web-test|web-dist
set -euo pipefail

need=(cmake make g++ pkg-config hershey-fonts-data libstb-dev zlib1g-dev)
case "${1:-run}" in
  # The desktop build: SDL2, and the console font its text screen is made
  # from at build time (the program does not need the package to run).
  run|package|test) need+=(libsdl2-dev console-setup-linux) ;;
  # The browser edition: Debian's emscripten (its optimiser runs on node);
  # for its tests ESLint, and Chromium driven by Selenium; for its archive
  # brotli beside gzip.
  web) need+=(emscripten nodejs node-acorn python3) ;;
  web-test) need+=(eslint chromium chromium-driver python3-selenium brotli) ;;
  web-dist) need+=(brotli) ;;
esac
# Making the Debian package: dpkg-shlibdeps computes its dependencies.
if [ "${1:-run}" = package ] || [ "${1:-run}" = test ]; then
  need+=(dpkg-dev file)
fi
if [ "${1:-run}" = test ]; then
  need+=(googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool imagemagick valgrind openbox time)
  # The end-to-end tests' driver types and clicks through XTEST.
  need+=(libxtst-dev)
  # Keeps what was compiled across the test builds and fresh clones.
  need+=(ccache)
  # The install and package checks; the C++ sources' format.
  need+=(desktop-file-utils appstream lintian groff man-db clang-format)
fi

missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
