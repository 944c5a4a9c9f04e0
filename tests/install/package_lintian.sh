#!/usr/bin/env bash
# Debian's package checker: no errors allowed; warnings are shown.
#   package_lintian.sh <package folder>
set -uo pipefail
deb=$(ls "$1"/kelmory_*.deb)
report=$(lintian --no-cfg --display-info "$deb" 2>&1)
echo "$report"
if grep -q '^E: ' <<<"$report"; then echo "FAIL: lintian reports errors"; exit 1; fi
echo "PASS: lintian, no errors"
