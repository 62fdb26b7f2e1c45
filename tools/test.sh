#!/bin/sh
# Sets up, builds and runs every test, then says how many tests skipped for want of the outside
# test data (DEMOPLAY_TESTDATA, by default ../shared beside the source folder).
# Usage: [DEMOPLAY_TESTDATA=DIR] tools/test.sh [BUILD_DIR] [extra cmake arguments...]
set -e
cd "$(dirname "$0")/.."
tools/setup.sh
dir=${1:-build}
[ $# -gt 0 ] && shift
tools/build.sh "$dir" -DDEMOPLAY_TESTS=ON "$@"
cd "$dir"
status=0
ctest --output-on-failure -j "$(nproc)" --timeout 900 || status=$?

# The tests write "missing test data: FOLDER" when they skip (tests/TestData.h).
log=Testing/Temporary/LastTest.log
skipped=$(grep -c "missing test data: " "$log" 2>/dev/null || true)
if [ "${skipped:-0}" -gt 0 ]; then
  echo "test: $skipped tests skipped for missing test data (conformance streams, decoding tables, outside scenes):"
  grep -o "missing test data: [^ ]*" "$log" | sed 's/^missing test data: /  /' | sort -u
  echo "test: to run them, point DEMOPLAY_TESTDATA at the folder holding mpeg/ and lightwave/:"
  echo "  DEMOPLAY_TESTDATA=DIR tools/test.sh${dir:+ $dir}"
fi
exit $status
