// Corrupt and hostile streams: the decoder never reads or writes outside its tables and
// buffers (the sanitizer build runs these too), and degrades to silence or skips.
#include <gtest/gtest.h>

#include "MpegTestSupport.h"

using namespace mpegtest;

namespace {

// Linear congruential generator whose unsigned arithmetic wraps modulo 2^32; next returns the top
// 24 bits. The same seed always gives the same bytes, so a failing stream can be rebuilt.
struct Lcg {
    unsigned state;
    unsigned next() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    }
};

// Side-info fields of one granule, in the order layer3Frame writes them. ts2, r0 and r1 are
// written only when wsf is 0, and blockType and mixed only when it is 1.
struct GranuleSpec {
    int part23, bigValues, gain, sfc, wsf, blockType, mixed;
    int ts0, ts1, ts2, r0, r1, preflag, sfs, c1;
};

// MPEG-1 Layer III at 128 kbit/s, 44.1 kHz, no CRC: 417-byte frames.
std::vector<unsigned char> layer3Frame(int mode, int ext, int mainDataBegin, const GranuleSpec& g, Lcg* fill) {
    BitWriter w;
    // Sync, ID 1, layer code 1 (Layer III), protection bit 1 (no CRC). Then 0x90 is bitrate index
    // 9 (128 kbit/s) at 44.1 kHz without padding: 144000 * 128 / 44100 = 417.96, so 417 bytes.
    w.put(0xFFFB, 16);
    w.put(0x90, 8);
    // mode sits in bits 7-6 and mode_extension in bits 5-4; the low nibble stays 0.
    w.put((unsigned)(mode << 6 | ext << 4), 8);
    int channels = mode == 3 ? 1 : 2;
    w.put((unsigned)mainDataBegin, 9);
    // Private bits are 5 for one channel and 3 for two. Side info is 9 + 5 + 4 + 2 * 59 = 136 bits
    // (17 bytes) mono and 9 + 3 + 8 + 4 * 59 = 256 bits (32 bytes) stereo; both granule layouts
    // take 59 bits.
    w.put(0, channels == 1 ? 5 : 3);
    w.put(0, 4 * channels); // scfsi
    for (int gr = 0; gr < 2; gr++) {
        for (int ch = 0; ch < channels; ch++) {
            w.put((unsigned)g.part23, 12);
            w.put((unsigned)g.bigValues, 9);
            w.put((unsigned)g.gain, 8);
            w.put((unsigned)g.sfc, 4);
            w.put((unsigned)g.wsf, 1);
            if (g.wsf) {
                w.put((unsigned)g.blockType, 2);
                w.put((unsigned)g.mixed, 1);
                w.put((unsigned)g.ts0, 5);
                w.put((unsigned)g.ts1, 5);
                // Subblock gains are fixed at 7, 0 and 5 whatever the spec holds.
                w.put(7, 3);
                w.put(0, 3);
                w.put(5, 3);
            } else {
                w.put((unsigned)g.ts0, 5);
                w.put((unsigned)g.ts1, 5);
                w.put((unsigned)g.ts2, 5);
                w.put((unsigned)g.r0, 4);
                w.put((unsigned)g.r1, 3);
            }
            w.put((unsigned)g.preflag, 1);
            w.put((unsigned)g.sfs, 1);
            w.put((unsigned)g.c1, 1);
        }
    }
    // The rest of the 417 bytes is main data: LCG bytes when fill is given, zeros otherwise.
    while (w.bytes.size() < 417)
        w.bytes.push_back(fill ? (unsigned char)fill->next() : 0);
    return w.bytes;
}

std::vector<unsigned char> repeatFrames(int count, int mode, int ext, int mainDataBegin, const GranuleSpec& g,
                                        unsigned seed) {
    Lcg fill{seed};
    std::vector<unsigned char> stream;
    for (int i = 0; i < count; i++) {
        // One Lcg runs across all frames, so each frame body differs; seed 0 means zero-filled
        // bodies.
        std::vector<unsigned char> frame = layer3Frame(mode, ext, mainDataBegin, g, seed ? &fill : nullptr);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

bool allZero(const std::vector<short>& samples) {
    for (short s : samples)
        if (s != 0)
            return false;
    return true;
}

} // namespace

struct Layer3Case {
    int mode, ext, mainDataBegin;
    GranuleSpec g;
    // Frames expected to produce output, out of the 8 the test writes.
    int decodedFrames;
    const char* why;
};
// Field values at their widths' maxima (4095, 511, 15, 31, 7) push counts past their ranges. For
// main_data_begin 511, each frame holds 417 - 4 - 32 = 381 bytes of main data. Only from the third
// frame, with 762 bytes behind it, can the pointer reach back 511 bytes, which matches 6 of 8
// frames.
static const Layer3Case kLayer3Cases[] = {
    {0,
     0,
     0,
     {4095, 511, 210, 15, 0, 0, 0, 24, 31, 15, 15, 7, 1, 1, 0},
     8,
     "big_values beyond 288, region counts past the last band, part2_3_length past the reservoir"},
    {0, 0, 0, {4095, 0, 180, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 8, "count1 quadruples running past line 576"},
    {0,
     0,
     511,
     {3000, 300, 200, 7, 0, 0, 0, 13, 16, 31, 3, 2, 0, 0, 0},
     6,
     "main_data_begin beyond the data seen: start-up frames skipped"},
    {1,
     1,
     0,
     {2500, 288, 200, 15, 0, 0, 0, 17, 23, 31, 10, 5, 0, 1, 0},
     8,
     "intensity stereo with positions of 7 and more"},
    {1,
     3,
     0,
     {2500, 200, 255, 15, 1, 2, 1, 31, 24, 0, 0, 0, 1, 1, 1},
     8,
     "mixed short blocks, loudest gain, mid/side and intensity"},
    {0, 0, 0, {2000, 250, 0, 15, 1, 2, 0, 15, 9, 0, 0, 0, 0, 1, 0}, 8, "short blocks, smallest gain"},
    {3, 0, 0, {1500, 280, 150, 12, 1, 3, 0, 23, 30, 0, 0, 0, 0, 0, 1}, 8, "mono stop blocks"},
};

TEST(MpegHostile, layer3CorruptSideInfoDecodesSafely) {
    TempFolder scratch("mpegtest");
    std::string dir = scratch.path;
    for (const Layer3Case& c : kLayer3Cases) {
        SCOPED_TRACE(c.why);
        // Seed 777 fills main data with pseudo-random bytes, so the Huffman decoding meets
        // arbitrary bit patterns.
        std::vector<unsigned char> stream = repeatFrames(8, c.mode, c.ext, c.mainDataBegin, c.g, 777);
        Decoded d = decodeBytes(stream, dir);
        int channels = c.mode == 3 ? 1 : 2;
        EXPECT_EQ(0, d.exitStatus);
        // Each decoded MPEG-1 frame gives 1152 sample frames per channel.
        EXPECT_EQ((size_t)c.decodedFrames * 1152 * channels, d.samples.size());
    }
}

TEST(MpegHostile, layer3TablesFourAndFourteenDecodeAsZeros) {
    // Tables 4 and 14 in all three regions. The standard defines no codes for them, and every
    // sample is expected to come out 0.
    GranuleSpec g = {0, 288, 250, 0, 0, 0, 0, 4, 14, 4, 5, 3, 0, 0, 0};
    TempFolder scratch("mpegtest");
    std::string dir = scratch.path;
    Decoded d = decodeBytes(repeatFrames(4, 0, 0, 0, g, 99), dir);
    EXPECT_EQ(4u * 1152 * 2, d.samples.size());
    EXPECT_TRUE(allZero(d.samples));
}

// Random frame bodies behind valid-looking headers of every layer, ID, rate and mode.
TEST(MpegHostile, randomFramesNeverCrash) {
    Lcg rng{2024};
    std::vector<unsigned char> stream;
    for (int i = 0; i < 400; i++) {
        // The ranges avoid what gethdr refuses outright. Only layer codes 1 and 2 are used,
        // bitrate index runs 1 to 14 (0 is free format, 15 no header), and rate index runs 0 to 2.
        int id = (int)(rng.next() & 1);
        int layer = 1 + (int)(rng.next() % 2); // Layer III or II
        int protection = (int)(rng.next() & 1);
        int bitrateIndex = 1 + (int)(rng.next() % 14);
        int sampling = (int)(rng.next() % 3);
        int mode = (int)(rng.next() % 4);
        int ext = (int)(rng.next() % 4);
        BitWriter w;
        w.put(0xFFF, 12);
        w.put((unsigned)id, 1);
        w.put((unsigned)layer, 2);
        w.put((unsigned)protection, 1);
        w.put((unsigned)bitrateIndex, 4);
        w.put((unsigned)sampling, 2);
        w.put(0, 2);
        w.put((unsigned)mode, 2);
        w.put((unsigned)ext, 2);
        w.put(0, 4);
        // Row 0 holds the lower-sampling-rate bitrates, used here for Layers II and III; row 1
        // holds the MPEG-1 Layer II bitrates.
        static const int kbpsL2[2][15] = {{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                          {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384}};
        static const int kbpsL3[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
        static const int hz[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
        int kbps = (layer == 1 && id == 1) ? kbpsL3[bitrateIndex] : kbpsL2[id][bitrateIndex];
        int factor = (layer == 1 && id == 0) ? 72000 : 144000;
        // Same rule as frameLength: 72000 for lower-rate Layer III, 144000 otherwise, truncated.
        // For example, ID 0, Layer III, index 8 at 22050 Hz gives 72000 * 64 / 22050 = 208 bytes.
        int length = factor * kbps / hz[id][sampling];
        while ((int)w.bytes.size() < length)
            w.bytes.push_back((unsigned char)rng.next());
        stream.insert(stream.end(), w.bytes.begin(), w.bytes.end());
    }
    TempFolder scratch("mpegtest");
    std::string dir = scratch.path;
    testing::internal::CaptureStderr();
    Decoded d = decodeBytes(stream, dir);
    // Whatever the decoder prints is captured and not checked.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(0, d.exitStatus);
    EXPECT_GT(d.samples.size(), 0u);
}

// Layer II frame at 384 kbit/s, 48 kHz, stereo: 1152 bytes; a body of 0xFF bytes allocates
// every subband and gives every scale factor the index 63, which reads 0: silence.
TEST(MpegHostile, layer2ScaleFactorIndex63ReadsZero) {
    // 0xE4 is bitrate index 14 (384 kbit/s) and rate index 1 (48 kHz) with no padding, so 144000 *
    // 384 / 48000 = 1152 bytes.
    std::vector<unsigned char> frame = {0xFF, 0xFD, 0xE4, 0x00};
    frame.resize(1152, 0xFF);
    TempFolder scratch("mpegtest");
    std::string dir = scratch.path;
    Decoded d = decodeBytes(frame, dir);
    EXPECT_EQ(0, d.exitStatus);
    // One stereo frame: 1152 sample frames times 2 channels.
    EXPECT_EQ(1152u * 2, d.samples.size());
    EXPECT_TRUE(allZero(d.samples));
}

// A mono Layer II frame (64 kbit/s, 48 kHz, table A) whose only allocated subband uses the
// grouped 3-step class; codes beyond the 27 levels read as the last level.
static std::vector<unsigned char> groupedFrame(unsigned code) {
    BitWriter w;
    // 0x44 is bitrate index 4 (64 kbit/s) at 48 kHz and 0xC0 is single channel: 144000 * 64 /
    // 48000 = 192 bytes, the size padTo fills to.
    w.put(0xFFFD, 16);
    w.put(0x44, 8);
    w.put(0xC0, 8);
    w.put(1, 4);                    // subband 0: allocation code 1 = 3 steps
    for (int sb = 1; sb < 27; sb++) // the other 26 subbands: none
        w.put(0, sb < 11 ? 4 : sb < 23 ? 3 : 2);
    w.put(2, 2); // scfsi 2: one scale factor
    w.put(3, 6); // index 3 = 1.0
    // A grouped 3-step code carries three samples in 5 bits (3^3 = 27 combinations, codes 0-26).
    // 12 groups of 3 give the 36 samples per subband of one frame, and 36 * 32 = 1152.
    for (int gr = 0; gr < 12; gr++)
        w.put(code, 5);
    w.padTo(192, 0);
    return w.bytes;
}

TEST(MpegHostile, layer2GroupedCodeBeyondLevelsIsClamped) {
    TempFolder scratch("mpegtest");
    std::string dir = scratch.path;
    // 31 is the largest 5-bit code and 26 the last valid one, so equal output shows the clamp. The
    // mono frame gives 1152 samples.
    Decoded beyond = decodeBytes(groupedFrame(31), dir);
    Decoded last = decodeBytes(groupedFrame(26), dir);
    EXPECT_EQ(0, beyond.exitStatus);
    EXPECT_EQ(1152u, beyond.samples.size());
    EXPECT_FALSE(allZero(last.samples));
    EXPECT_EQ(last.samples, beyond.samples);
}

struct NoTableCase {
    // Byte 2 of the header: bitrate index in the top nibble, rate index in the next two bits.
    unsigned char b2;
    int frameBytes;
    const char* message;
    const char* why;
};
// Both use bitrate index 1 (32 kbit/s) in stereo: 144000 * 32 / 44100 = 104 bytes and 144000 * 32
// / 32000 = 144 bytes. Each case expects its own message text.
static const NoTableCase kNoTable[] = {
    {0x10, 104, " bit alloc info no gud ", "stereo 32 kbit/s at 44.1 kHz: 16 kbit/s per channel"},
    {0x18, 144, "bit alloc info not ok\n", "stereo 32 kbit/s at 32 kHz"},
};

TEST(MpegHostile, layer2BitRateWithoutTablePlaysSilence) {
    TempFolder scratch("mpegtest");
    std::string dir = scratch.path;
    for (const NoTableCase& c : kNoTable) {
        SCOPED_TRACE(c.why);
        std::vector<unsigned char> frame = {0xFF, 0xFD, c.b2, 0x00};
        // The 0x5A body is only filler, since one silent stereo frame is expected whatever it
        // holds.
        frame.resize((size_t)c.frameBytes, 0x5A);
        testing::internal::CaptureStderr();
        Decoded d = decodeBytes(frame, dir);
        EXPECT_EQ(c.message, testing::internal::GetCapturedStderr());
        EXPECT_EQ(0, d.exitStatus);
        EXPECT_EQ(1152u * 2, d.samples.size());
        EXPECT_TRUE(allZero(d.samples));
    }
}

// Joint stereo with mode_extension 3 asks for a bound of 16 subbands; table C has 8.
TEST(MpegHostile, layer2JointStereoBoundHeldToTableLimit) {
    Lcg rng{5};
    std::vector<unsigned char> stream;
    for (int i = 0; i < 4; i++) {
        // 0x60 is bitrate index 6 (96 kbit/s) at 44.1 kHz and 0x70 is joint stereo with
        // mode_extension 3. 144000 * 96 / 44100 = 313 bytes, the length each frame is padded to
        // with random bytes.
        std::vector<unsigned char> frame = {0xFF, 0xFD, 0x60, 0x70}; // 96 kbit/s, 44.1 kHz
        while (frame.size() < 313)
            frame.push_back((unsigned char)rng.next());
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    TempFolder scratch("mpegtest");
    std::string dir = scratch.path;
    Decoded d = decodeBytes(stream, dir);
    EXPECT_EQ(0, d.exitStatus);
    // All four frames must decode in full despite the out-of-range bound.
    EXPECT_EQ(4u * 1152 * 2, d.samples.size());
}
