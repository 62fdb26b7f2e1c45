#!/bin/sh
# Sets up, builds and plays the bundled sample demo.
# With a display it opens a window; without one it captures the demo to
# frames and a WAV file and says where they went.
set -e
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target demoplay
if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
  exec build/demoplay "$@"
else
  echo "demo: no display here, so the demo is captured to capture/ (30 frames a second) instead of shown"
  exec build/demoplay --capture capture --fps 30 "$@"
fi
