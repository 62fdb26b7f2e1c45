#!/bin/sh
# Installs every Debian package the project needs to build, test and play.
# Does nothing when they are all present. Run as root on Debian 12.
# Usage: tools/setup.sh [--fuzz]     --fuzz: also clang and its runtimes for the fuzz targets
set -e
PACKAGES="g++ cmake make pkg-config libsdl1.2-dev libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libassimp-dev libstb-dev lame twolame xvfb xauth x11-utils xdotool imagemagick mpg123 ffmpeg"
for arg in "$@"; do
  case $arg in
    --fuzz) PACKAGES="$PACKAGES clang-14 libclang-rt-14-dev" ;;
    *) echo "usage: tools/setup.sh [--fuzz]" >&2; exit 2 ;;
  esac
done
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "setup: installing$missing"
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
