#!/bin/sh
# Sets up, builds and runs every test.
# Usage: tools/test.sh [BUILD_DIR] [extra cmake arguments...]
set -e
cd "$(dirname "$0")/.."
tools/setup.sh
dir=${1:-build}
[ $# -gt 0 ] && shift
tools/build.sh "$dir" -DDEMOPLAY_TESTS=ON "$@"
cd "$dir"
ctest --output-on-failure -j "$(nproc)" --timeout 900
