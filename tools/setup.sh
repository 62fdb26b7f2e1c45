#!/bin/sh
# Installs every Debian package the project needs to build, test and play.
# Does nothing when they are all present. Run as root on Debian 12.
# Usage: tools/setup.sh [--fuzz] [--web]
#   --fuzz: also clang and its runtimes for the fuzz targets
#   --web:  also emscripten, a headless Chromium and node's acorn (emcc's JS optimizer needs it) for the
#           browser build, and the zip reader the page uses (fflate, from npm) in build-web/vendor
set -e
cd "$(dirname "$0")/.."
web=
PACKAGES="g++ cmake make pkg-config libsdl1.2-dev libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libassimp-dev libstb-dev lame twolame xvfb xauth x11-utils xdotool imagemagick mpg123 ffmpeg"
for arg in "$@"; do
  case $arg in
    --fuzz) PACKAGES="$PACKAGES clang-14 libclang-rt-14-dev" ;;
    --web) PACKAGES="$PACKAGES emscripten chromium-headless-shell node-acorn python3"; web=1
           command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES npm" ;;
    *) echo "usage: tools/setup.sh [--fuzz] [--web]" >&2; exit 2 ;;
  esac
done
# The page's zip reader, vendored into the site at build time (a fixed version).
vendor_web() {
  [ -z "$web" ] || [ -f build-web/vendor/node_modules/fflate/umd/index.js ] && return 0
  echo "setup: fetching fflate from npm into build-web/vendor"
  mkdir -p build-web/vendor
  npm install --prefix build-web/vendor --no-save --no-audit --no-fund --loglevel=error fflate@0.8.2 >/dev/null
}
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -z "$missing" ]; then vendor_web; exit 0; fi
echo "setup: installing$missing"
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
vendor_web
