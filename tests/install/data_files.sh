#!/usr/bin/env bash
# The installed desktop entry, AppStream metadata and manual page, checked by
# the tools a distribution checks them with.
#   data_files.sh <installed usr folder> <version>
set -uo pipefail
usr=$1 version=$2
fail=0

desktop=$usr/share/applications/kelmory.desktop
if out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ]; then
  echo "PASS: desktop-file-validate"
else
  echo "FAIL: desktop-file-validate: $out"; fail=1
fi
grep -qx 'Categories=Game;BoardGame;' "$desktop" || { echo "FAIL: desktop categories"; fail=1; }
grep -qx 'Exec=kelmory' "$desktop" || { echo "FAIL: the desktop entry does not start kelmory"; fail=1; }
grep -qx 'Icon=kelmory' "$desktop" || { echo "FAIL: the desktop entry names another icon"; fail=1; }

metainfo=$usr/share/metainfo/org.example.kelmory.metainfo.xml
if out=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1); then
  echo "PASS: appstreamcli validate --no-net"
else
  echo "FAIL: appstreamcli validate: $out"; fail=1
fi
grep -q "<release version=\"$version\"" "$metainfo" ||
  { echo "FAIL: the metadata has no release $version"; fail=1; }

man=$usr/share/man/man6/kelmory.6.gz
warnings=$(zcat "$man" | groff -ww -man -Tutf8 -z 2>&1)
warnings+=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$man" 2>&1 >/dev/null)
if [ -z "$warnings" ]; then echo "PASS: manual page formats without warnings"; else
  echo "FAIL: manual page warnings: $warnings"; fail=1; fi
page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$man" 2>/dev/null)
for want in NAME SYNOPSIS EASY "KEYS AND MOUSE" ENVIRONMENT KELMORY_WINDOWED KELMORY_NO_MOUSE \
            KELMORY_TEXT_WINDOW "EXIT STATUS" FILES "kelmory $version"; do
  grep -qF -- "$want" <<<"$page" || { echo "FAIL: the manual page lacks '$want'"; fail=1; }
done
exit $fail
