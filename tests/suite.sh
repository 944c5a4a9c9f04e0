#!/usr/bin/env bash
# make test's run of every suite at once: the release build's tests, the
# sanitizer build's and the browser edition's (in four parts), in one CTest
# run, so that one scheduler shares one budget among them: at most JOBS tests at
# once (-j), and of them at most JOBS/2 that start an X server or Chromium
# (each takes one of the "displays" of a resource file written here for
# CTest). Such a test takes two cores while it starts and half a core on
# average after; counted as two of -j instead (PROCESSORS 2), it waited
# until no one-core test was left to run, for CTest starts whatever fits
# in the cores just freed. The longest tests start first (CTest orders by
# the last run's times; COST on a first run), the short ones fill the
# cores around them.
#
# Usage: tests/suite.sh JOBS RELEASE-BUILD SANITIZER-BUILD WEB-SITE SUITE-DIR
# The suite's folder gets a CTestTestfile.cmake naming the two builds and the
# browser parts; its Testing/ keeps the timings for the next run.
set -euo pipefail
[ $# = 5 ] || { echo "usage: $0 JOBS RELEASE-BUILD SANITIZER-BUILD WEB-SITE SUITE-DIR" >&2; exit 2; }
jobs=$1
release=$(realpath "$2")
sanitize=$(realpath "$3")
site=$(realpath "$4")
source_dir=$(realpath "$(dirname "$0")/..")
mkdir -p "$5"
cd "$5"

cat >CTestTestfile.cmake <<EOT
# Written by tests/suite.sh: every suite of make test in one CTest run.
subdirs("$release")
subdirs("$sanitize")
# The browser tests, in four parts of one headless Chromium each (the first
# browser's play, the kept game's two, the web app's), side by side. Their
# cases wait on the page's own state, each with its own limit; a part is cut
# off only when it hangs (each takes a minute or two on 8 free cores,
# several times that on 2 busy ones).
EOT
parts=(play resume kept site)  # web_test.py's parts
for part in "${parts[@]}"; do
  cat >>CTestTestfile.cmake <<EOT
add_test(browser.$part "/usr/bin/python3" "$source_dir/tests/web/web_test.py" "$site" "$part")
set_tests_properties(browser.$part PROPERTIES LABELS "browser" TIMEOUT 1800 COST 30
                     RESOURCE_GROUPS "displays:1")
EOT
done
displays=$((jobs / 2 > 0 ? jobs / 2 : 1))
cat >resources.json <<EOT
{"version": {"major": 1, "minor": 0},
 "local": [{"displays": [{"id": "0", "slots": $displays}]}]}
EOT

status=0
ctest --output-on-failure -j "$jobs" --resource-spec-file resources.json || status=$?
# The browser parts' own counts of their cases, added up.
count=$(awk -v parts="${#parts[@]}" '/^[0-9]+ passed, [0-9]+ failed$/ { p += $1; f += $3; n++ }
             END { if (n == parts) print p " passed, " f " failed"; else print "no count (" n " of " parts " parts finished)" }' \
        Testing/Temporary/LastTest.log)
echo "Browser tests: $count"
exit "$status"
