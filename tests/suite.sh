#!/usr/bin/env bash
# make test's run of every suite at once: the release build's tests, the
# sanitizer build's, the browser edition's (in parts) and the lint, in one
# CTest run, so that one scheduler shares one budget among them: at most JOBS
# tests that compute at once, and beside them at most JOBS that start an X
# server or Chromium (each takes one of the "displays" of a resource file
# written here for CTest) and mostly wait on the program's real time. The
# longest tests start first (CTest orders by the last run's times; COST on a
# first run), the short ones fill the cores around them. It ends with a table
# of the suite's parts and their times.
#
# Usage: tests/suite.sh JOBS RELEASE-BUILD SANITIZER-BUILD WEB-SITE SUITE-DIR [FUZZ-BUILD]
# The suite's folder gets a CTestTestfile.cmake naming the two builds and the
# browser parts; its Testing/ keeps the timings for the next run. With
# KELMORY_SUITE_STARTED (seconds since the epoch) the table also says how long
# the steps before the tests took.
set -euo pipefail
[ $# = 5 ] || [ $# = 6 ] || { echo "usage: $0 JOBS RELEASE-BUILD SANITIZER-BUILD WEB-SITE SUITE-DIR [FUZZ-BUILD]" >&2; exit 2; }
started=$(date +%s.%N)
jobs=$1
release=$(realpath "$2")
sanitize=$(realpath "$3")
site=$(realpath "$4")
source_dir=$(realpath "$(dirname "$0")/..")
# The fuzz targets' build (clang's libFuzzer), when given: its short runs.
fuzz=""
[ $# = 6 ] && fuzz=$(realpath "$6")
mkdir -p "$5"
cd "$5"

cat >CTestTestfile.cmake <<EOT
# Written by tests/suite.sh: every suite of make test in one CTest run.
subdirs("$release")
subdirs("$sanitize")
# The lint of the C++ and the page's JavaScript, beside the tests.
add_test(lint.cpp make --no-print-directory -C "$source_dir" lint-cpp)
add_test(lint.web make --no-print-directory -C "$source_dir" lint-web)
set_tests_properties(lint.cpp lint.web PROPERTIES LABELS "lint")
# The browser tests, in parts of one headless Chromium each, side by side.
# Their cases wait on the page's own state, each with its own limit; a part
# is cut off only when it hangs. The desktop program of the release build
# reviews the page's runs (part review).
EOT
if [ -n "$fuzz" ]; then echo "subdirs(\"$fuzz\")" >>CTestTestfile.cmake; fi
# web_test.py names its parts, the longest first: started first on a first run.
mapfile -t parts < <(/usr/bin/python3 "$source_dir/tests/web/web_test.py" --list-parts)
[ ${#parts[@]} -gt 0 ] || { echo "web_test.py lists no parts" >&2; exit 1; }
cost=${#parts[@]}
for part in "${parts[@]}"; do
  cat >>CTestTestfile.cmake <<EOT
add_test(browser.$part "/usr/bin/python3" "$source_dir/tests/web/web_test.py" "$site" "$part")
set_tests_properties(browser.$part PROPERTIES LABELS "browser" TIMEOUT 1800 COST $((20 + cost))
                     RESOURCE_GROUPS "displays:1" ENVIRONMENT "KELMORY_DESKTOP=$release/kelmory")
EOT
  cost=$((cost - 1))
done
# Two kinds of test share the cores. An X server or a headless Chromium with
# the program in it takes about two cores while it starts and a fraction of
# one after (an end-to-end case 0.15 of a core on average): most of its time
# is the program's own real time. The other tests compute all the time. So
# CTest gets twice JOBS slots; a test without a display takes two of them
# (PROCESSORS), so that those never run more than JOBS at once, and up to
# JOBS tests with a display run beside them.
displays=$jobs
# The tests as CTest lists them, read once: for this and for the table.
mkdir -p Testing
ctest --show-only=json-v1 >Testing/suite.json
mapfile -t computing < <(/usr/bin/python3 -c '
import json, sys
for test in json.load(open(sys.argv[1]))["tests"]:
    if not any(p["name"] == "RESOURCE_GROUPS" for p in test.get("properties", [])):
        print(test["name"])' Testing/suite.json)
for name in "${computing[@]}"; do
  echo "set_tests_properties([==[$name]==] PROPERTIES PROCESSORS 2)"
done >>CTestTestfile.cmake
cat >resources.json <<EOT
{"version": {"major": 1, "minor": 0},
 "local": [{"displays": [{"id": "0", "slots": $displays}]}]}
EOT

status=0
# resources.json is CTest's file of the machine's resources (the option
# takes CTest's own name): at most $displays tests with a display at once.
ctest --output-on-failure -j $((2 * jobs)) --resource-spec-file resources.json \
  --output-junit "$PWD/Testing/suite.xml" || status=$?
ended=$(date +%s.%N)

# The browser parts' own counts of their cases, added up.
count=$(awk -v parts="${#parts[@]}" '/^[0-9]+ passed, [0-9]+ failed$/ { p += $1; f += $3; n++ }
             END { if (n == parts) print p " passed, " f " failed"; else print "no count (" n " of " parts " parts finished)" }' \
        Testing/Temporary/LastTest.log)
echo "Browser tests: $count"
echo
/usr/bin/python3 "$source_dir/tests/suite_table.py" Testing/suite.json Testing/suite.xml || true
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }
if [ -n "${KELMORY_SUITE_STARTED:-}" ]; then
  echo "before the tests (packages, builds): $(seconds "$KELMORY_SUITE_STARTED" "$started") s"
fi
echo "the tests: $(seconds "$started" "$ended") s"
exit "$status"
