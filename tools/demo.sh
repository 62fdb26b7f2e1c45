#!/bin/sh
# Sets up, builds and plays the bundled sample demo.
# With a display it opens a window; without one it captures the demo to
# frames and a WAV file and says where they went.
set -e
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh build -DDEMOPLAY_TESTS=OFF -DDEMOPLAY_BENCH=OFF
if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
  exec build/demoplay "$@"
else
  exec build/demoplay --capture capture "$@"
fi
