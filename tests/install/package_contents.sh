#!/usr/bin/env bash
# The package's control fields and files, as dpkg-deb reads them.
#   package_contents.sh <package folder> <version> "<icon sizes>"
set -uo pipefail
out=$1 version=$2 sizes=$3
arch=$(dpkg --print-architecture)
deb=$out/kelmory_${version}_${arch}.deb
[ -f "$deb" ] || { echo "FAIL: no $deb"; ls "$out"; exit 1; }
fail=0
field() { dpkg-deb -f "$deb" "$1"; }
check() { [ "$(field "$1")" = "$2" ] || { echo "FAIL: $1 is '$(field "$1")', not '$2'"; fail=1; }; }
check Package kelmory
check Version "$version"
check Architecture "$arch"
check Section games
check Maintainer "Kelmory developers <kelmory@example.org>"
# Computed by dpkg-shlibdeps from the program: SDL2, libspeechd (--speak)
# and the C++ runtime.
depends=$(field Depends)
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for lib in libsdl2-2.0-0 libspeechd2 libstdc++6 libc6; do
  grep -qxF "$lib" <<<"$names" || { echo "FAIL: Depends lacks $lib: $depends"; fail=1; }
done
# The fonts are compiled in at build time: their packages are not needed to run.
for data in hershey-fonts-data console-setup-linux; do
  grep -qxF "$data" <<<"$names" && { echo "FAIL: Depends names the build-time font data $data"; fail=1; }
done
[ -n "$(field Description)" ] || { echo "FAIL: no description"; fail=1; }

files=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./||' | sort)
# The program in Debian's place for games, nothing left in usr/bin.
dpkg-deb -c "$deb" | awk '{print $6}' | grep -q '^\./usr/bin' && { echo "FAIL: the package has usr/bin"; fail=1; }
source "$(dirname "$0")/expected_files.sh"
wanted=$(expected_files usr/games "$sizes")
if [ "$files" != "$wanted" ]; then
  echo "FAIL: package files differ (< expected, > packaged):"
  diff <(echo "$wanted") <(echo "$files"); fail=1
fi
# The packaged program is stripped and runs.
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp"
file -b "$tmp/usr/games/kelmory" | grep -q ', stripped' || { echo "FAIL: the program is not stripped"; fail=1; }
# The changelog's latest entry is this version.
head=$(zcat "$tmp/usr/share/doc/kelmory/changelog.gz" | head -1)
[[ "$head" == "kelmory ($version) "* ]] || { echo "FAIL: the changelog starts '$head', not version $version"; fail=1; }
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$tmp/usr/games/kelmory" --version)" = "kelmory $version" ] ||
  { echo "FAIL: the packaged program does not answer --version"; fail=1; }

[ $fail -eq 0 ] && echo "PASS: $(basename "$deb"), $(stat -c %s "$deb") bytes, Depends: $depends"
exit $fail
