#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
# Usage: scripts/deps.sh KIND...   (KIND: run, package, test, web, web-test, web-dist)
set -euo pipefail

need=(cmake make g++ pkg-config hershey-fonts-data libstb-dev zlib1g-dev)
for kind in "${@:-run}"; do
  case "$kind" in
    # The desktop build: SDL2, and the console font its text screen is made
    # from at build time (the program does not need the package to run).
    run | package | test) need+=(libsdl2-dev console-setup-linux) ;;&
    # Speech (--speak): the desktop build talks to speech-dispatcher.
    run | package | test) need+=(libspeechd-dev) ;;&
    # Making the Debian package: dpkg-shlibdeps computes its dependencies.
    package | test) need+=(dpkg-dev file) ;;&
    test)
      need+=(googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool imagemagick valgrind openbox time)
      # The fuzz targets: clang's libFuzzer and its sanitizers.
      need+=(clang-14 libclang-rt-14-dev)
      # The end-to-end tests' driver types and clicks through XTEST.
      need+=(libxtst-dev)
      # Keeps what was compiled across the test builds and fresh clones.
      need+=(ccache)
      # The install and package checks; the C++ sources' format.
      need+=(desktop-file-utils appstream lintian groff man-db clang-format)
      ;;
    # The browser edition: Debian's emscripten (its optimiser runs on node);
    # for its tests ESLint, and Chromium driven by Selenium; for its archive
    # brotli beside gzip.
    web) need+=(emscripten nodejs node-acorn python3) ;;
    web-test) need+=(eslint chromium chromium-driver python3-selenium brotli) ;;
    web-dist) need+=(brotli) ;;
    run | package) ;;
    *) echo "deps.sh: no such kind: $kind" >&2; exit 2 ;;
  esac
done

# One look at dpkg's database for all of them.
mapfile -t missing < <(
  { dpkg-query -W -f='${Package} ${Status}\n' "${need[@]}" 2>/dev/null || true; } |
    awk -v want="${need[*]}" '$2 " " $3 " " $4 == "install ok installed" { ok[$1] = 1 }
      END { n = split(want, w, " "); for (i = 1; i <= n; i++) if (!(w[i] in ok) && !seen[w[i]]++) print w[i] }')
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
