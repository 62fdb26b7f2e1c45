#!/bin/sh
# Makes the small MPEG audio test streams in tests/audio/mpeg_fixtures from a synthetic
# signal (a chirp with clicks, different per channel), encoded with Debian's lame and
# twolame, and their reference output decoded by Debian's mpg123 (raw s16 little-endian,
# every frame, no gapless trimming). Needs python3, lame, twolame and mpg123.
set -e
OUT="$(cd "$(dirname "$0")/.." && pwd)/tests/audio/mpeg_fixtures"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT"

# signal RATE CHANNELS SECONDS FILE
signal() {
python3 - "$@" <<'PY'
import math, struct, sys, wave
rate, channels, seconds, path = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
n = int(rate * seconds)
frames = bytearray()
seed = 12345
for i in range(n):
    t = i / rate
    for ch in range(channels):
        f0 = 200.0 * (1 + ch)
        chirp = 0.45 * math.sin(2 * math.pi * (f0 * t + 4000.0 * t * t))
        # a click every 0.1 s makes the encoders switch to short blocks
        click = 0.4 * math.exp(-((i % (rate // 10)) / (rate * 0.002))) * (1 if ch == 0 else -1)
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        noise = 0.05 * ((seed / 0x7FFFFFFF) - 0.5)
        v = max(-1.0, min(1.0, chirp + click + noise))
        frames += struct.pack('<h', int(v * 32000))
w = wave.open(path, 'wb')
w.setnchannels(channels)
w.setsampwidth(2)
w.setframerate(rate)
w.writeframes(bytes(frames))
w.close()
PY
}

signal 44100 2 0.3 "$TMP/s44.wav"
signal 22050 1 0.3 "$TMP/m22.wav"
signal 48000 2 0.3 "$TMP/s48.wav"
signal 24000 1 0.3 "$TMP/m24.wav"

lame --quiet -t -b 128 -m j "$TMP/s44.wav" "$OUT/l3_44k_joint_128.mp3"
lame --quiet -t -b 32 -m m "$TMP/m22.wav" "$OUT/l3_22k_mono_32.mp3"
twolame --quiet -b 192 -m s "$TMP/s48.wav" "$OUT/l2_48k_stereo_192.mp2"
twolame --quiet -b 64 -m m "$TMP/m24.wav" "$OUT/l2_24k_mono_64.mp2"

for f in "$OUT"/*.mp3 "$OUT"/*.mp2; do
  mpg123 -q -s --no-gapless -e s16 "$f" > "${f%.*}.pcm"
done
ls -l "$OUT"
