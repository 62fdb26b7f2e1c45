#!/bin/sh
# Configures and builds the project into a build folder (default: build).
# Usage: tools/build.sh [BUILD_DIR] [extra cmake arguments...]
set -e
cd "$(dirname "$0")/.."
dir=${1:-build}
[ $# -gt 0 ] && shift
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
