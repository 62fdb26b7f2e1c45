#!/bin/sh
# Builds the web player with emscripten into build-web/ and leaves build-web/site/: the whole player as
# static files (index.html, player.js, demoplay.js/.wasm, the sample demo's data as demoplay.data, the zip
# reader fflate.js). Installs what it needs first (tools/setup.sh --web).
# Usage: tools/web.sh [--threads] [--no-simd] [--serve [PORT]]
#   --threads  the threaded build, into build-web-threads/ (its page needs the isolation headers)
#   --no-simd  without WebAssembly SIMD (-msimd128), into a folder ending in -nosimd
#   --serve    then serve the site on 127.0.0.1 (default port 8080) with the isolation headers
set -e
cd "$(dirname "$0")/.."
threads=OFF simd=ON serve= port=8080
while [ $# -gt 0 ]; do
  case $1 in
    --threads) threads=ON ;;
    --no-simd) simd=OFF ;;
    --serve) serve=1
             case $2 in [0-9]*) port=$2; shift ;; esac ;;
    *) echo "usage: tools/web.sh [--threads] [--no-simd] [--serve [PORT]]" >&2; exit 2 ;;
  esac
  shift
done
tools/setup.sh --web
# emcc's JavaScript optimizer needs Debian's acorn, also when another node comes first in PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
dir=build-web
[ $threads = ON ] && dir=$dir-threads
[ $simd = OFF ] && dir=$dir-nosimd
launcher=
command -v ccache >/dev/null 2>&1 && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
# shellcheck disable=SC2086
emcmake cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DDEMOPLAY_TESTS=OFF -DDEMOPLAY_BENCH=OFF \
  -DDEMOPLAY_IMPORT=OFF -DDEMOPLAY_WERROR=ON -DDEMOPLAY_WEB_THREADS=$threads -DDEMOPLAY_WEB_SIMD=$simd $launcher \
  >/dev/null
cmake --build "$dir" -j "$(nproc)" --target demoplay-web
site=$dir/site
rm -rf "$site"
mkdir -p "$site"
cp web/index.html web/player.js "$site"/
cp "$dir"/demoplay.js "$dir"/demoplay.wasm "$dir"/demoplay.data "$site"/
[ -f "$dir"/demoplay.worker.js ] && cp "$dir"/demoplay.worker.js "$site"/
cp build-web/vendor/node_modules/fflate/umd/index.js "$site"/fflate.js
[ $threads = ON ] && t=true || t=false
echo "window.DEMOPLAY_BUILD = { threads: $t };" > "$site"/build.js
echo "web: the player is in $site/"
[ -n "$serve" ] && exec python3 tools/web/serve.py "$site" "$port"
exit 0
