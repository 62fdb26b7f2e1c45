#!/bin/sh
# Makes the small MPEG audio test streams in tests/audio/mpeg_fixtures from a synthetic
# signal (a chirp with clicks, different per channel), encoded with Debian's lame and
# twolame, and their reference output decoded by Debian's mpg123 (raw s16 little-endian,
# every frame, no gapless trimming). Needs python3, lame, twolame and mpg123.
# The soundtrack tests' streams (sp_*.mp3) are cut to an exact number of frames, and one
# joins mono and stereo frames; they have no reference output (the tests decode them).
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

# frames OUT SOURCE:FIRST:COUNT...: writes the Layer III frames FIRST ... FIRST+COUNT-1 of each
# source, one after the other. The sources are encoded without the bit reservoir, so every frame
# decodes on its own.
frames() {
python3 - "$@" <<'PY'
import sys
def split(data):
    rates = {3: (44100, 48000, 32000), 2: (22050, 24000, 16000)}
    kbps = {3: (0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320),
            2: (0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160)}
    pos, out = 0, []
    while pos + 4 <= len(data):
        h = int.from_bytes(data[pos:pos + 4], 'big')
        assert h >> 21 == 0x7FF and (h >> 17) & 3 == 1, 'not a Layer III frame at %d' % pos
        version = (h >> 19) & 3
        rate = rates[version][(h >> 10) & 3]
        size = (144000 if version == 3 else 72000) * kbps[version][(h >> 12) & 15] // rate + ((h >> 9) & 1)
        out.append(data[pos:pos + size])
        pos += size
    return out
with open(sys.argv[1], 'wb') as out:
    for part in sys.argv[2:]:
        path, first, count = part.rsplit(':', 2)
        taken = split(open(path, 'rb').read())[int(first):int(first) + int(count)]
        assert len(taken) == int(count), '%s holds too few frames' % path
        out.write(b''.join(taken))
PY
}

signal 22050 2 4.0 "$TMP/s22.wav"
signal 24000 1 4.0 "$TMP/m24long.wav"
signal 44100 2 4.0 "$TMP/s44long.wav"
signal 44100 1 4.0 "$TMP/m44long.wav"
lame --quiet -t --nores --resample 22.05 -b 16 -m s "$TMP/s22.wav" "$TMP/s22.mp3"
lame --quiet -t --nores --resample 24 -b 8 -m m "$TMP/m24long.wav" "$TMP/m24.mp3"
lame --quiet -t --nores --resample 44.1 -b 32 -m s "$TMP/s44long.wav" "$TMP/s44.mp3"
lame --quiet -t --nores --resample 44.1 -b 32 -m m "$TMP/m44long.wav" "$TMP/m44.mp3"
frames "$OUT/sp_22k_stereo_130.mp3" "$TMP/s22.mp3:0:130"
frames "$OUT/sp_24k_mono_150.mp3" "$TMP/m24.mp3:0:150"
frames "$OUT/sp_44k_stereo_100.mp3" "$TMP/s44.mp3:0:100"
frames "$OUT/sp_44k_mono_140.mp3" "$TMP/m44.mp3:0:140"
# frames 0-9 mono, 10-109 stereo, 110-127 mono
frames "$OUT/sp_44k_mixed_128.mp3" "$TMP/m44.mp3:0:10" "$TMP/s44.mp3:10:100" "$TMP/m44.mp3:110:18"

for f in "$OUT"/[!s]*.mp3 "$OUT"/*.mp2; do
  mpg123 -q -s --no-gapless -e s16 "$f" > "${f%.*}.pcm"
done
ls -l "$OUT"
