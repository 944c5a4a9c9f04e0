#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR with prefix /usr and checks
# that exactly the expected files arrive, with the right modes and kinds.
#   tree.sh <build dir> <destdir> "<icon sizes>"
set -euo pipefail
build=$1 root=$2 sizes=$3
rm -rf "$root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

source "$(dirname "$0")/expected_files.sh"

fail=0
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
wanted=$(expected_files usr/bin "$sizes")
if [ "$actual" != "$wanted" ]; then
  echo "FAIL: installed files differ from the expected list (< expected, > installed):"
  diff <(echo "$wanted") <(echo "$actual") || true
  fail=1
fi

[ -x "$root/usr/bin/kelmory" ] || { echo "FAIL: usr/bin/kelmory is not executable"; fail=1; }
file -b "$root/usr/bin/kelmory" | grep -q '^ELF' || { echo "FAIL: usr/bin/kelmory is not an ELF program"; fail=1; }
# Everything but the program is plain data, readable by all, written by none.
while IFS= read -r f; do
  mode=$(stat -c %a "$root/$f")
  [ "$f" = usr/bin/kelmory ] && want=755 || want=644
  [ "$mode" = "$want" ] || { echo "FAIL: $f has mode $mode, not $want"; fail=1; }
done <<<"$actual"
while IFS= read -r d; do
  mode=$(stat -c %a "$d")
  [ "$mode" = 755 ] || { echo "FAIL: folder ${d#"$root"/} has mode $mode, not 755"; fail=1; }
done < <(find "$root/usr" -type d)

for s in $sizes; do
  png="$root/usr/share/icons/hicolor/${s}x${s}/apps/kelmory.png"
  [ -f "$png" ] || continue
  kind=$(file -b "$png")
  [[ "$kind" == "PNG image data, $s x $s, 8-bit/color RGBA"* ]] ||
    { echo "FAIL: icon ${s}x${s} is '$kind'"; fail=1; }
done
gzip -t "$root/usr/share/man/man6/kelmory.6.gz" "$root/usr/share/doc/kelmory/changelog.gz" ||
  { echo "FAIL: a gzipped file is damaged"; fail=1; }

[ $fail -eq 0 ] && echo "PASS: $(wc -l <<<"$actual") files installed as expected"
exit $fail
