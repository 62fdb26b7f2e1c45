// Whole-stream decoding against reference output: the ISO/IEC 11172-4 conformance streams
// (when present) and small streams of our own made with lame/twolame and decoded by mpg123.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "MpegTestSupport.h"
#include "TestData.h"
#include "audio/MpegDecoder.h"

using namespace mpegtest;

namespace {

// Full accuracy of ISO/IEC 11172-4 in 16-bit terms: RMS below 1/sqrt(12) LSB, max 2 LSB.
const double FULL_RMS = 0.2887;
const int FULL_MAX = 2;

std::string fixtureDir() {
    return std::string(DEMOPLAY_SOURCE_DIR) + "/tests/audio/mpeg_fixtures";
}

std::string vectorDir() {
    const char* env = std::getenv("DEMOPLAY_MPEG_VECTORS");
    if (env != nullptr && *env != 0)
        return env;
    return testdata::path("mpeg/vectors");
}

struct ManifestRow {
    std::string file, layer, channels, frames, reference, expect;
};

std::vector<ManifestRow> readManifest(const std::string& dir) {
    std::vector<ManifestRow> rows;
    std::ifstream in(dir + "/MANIFEST.tsv");
    std::string line;
    std::getline(in, line); // header row
    while (std::getline(in, line)) {
        std::vector<std::string> cols;
        std::stringstream ss(line);
        std::string col;
        while (std::getline(ss, col, '\t'))
            cols.push_back(col);
        if (cols.size() < 10)
            continue;
        rows.push_back(ManifestRow{cols[0], cols[1], cols[6], cols[7], cols[8], cols[9]});
    }
    return rows;
}

// Every sample of a stream, frame after frame, each frame in its own channel count.
std::vector<short> decodeByFrames(const std::string& path) {
    std::vector<short> all;
    MpegDecoder decoder;
    decoder.setMessages(false);
    if (!decoder.open(path.c_str()))
        return all;
    while (decoder.decodeFrame() == MpegDecoder::FrameResult::Ok)
        all.insert(all.end(), decoder.framePcm(),
                   decoder.framePcm() + decoder.frameSampleFrames() * decoder.frameChannels());
    return all;
}

// Reads the decoder's next block into all; false once the stream has ended.
bool pullBlock(MpegDecoder& decoder, size_t blockFrames, std::vector<short>* all) {
    std::vector<short> block(blockFrames * 2);
    size_t got = decoder.readPcm(block.data(), blockFrames);
    all->insert(all->end(), block.begin(), block.begin() + (long)(got * (size_t)decoder.getChannels()));
    return got == blockFrames;
}
} // namespace

struct FixtureCase {
    const char* stream;
    const char* reference;
    int granulesPerFrame;
    int channels;
    const char* why;
};
static const FixtureCase kFixtures[] = {
    {"l3_44k_joint_128.mp3", "l3_44k_joint_128.pcm", 2, 2, "Layer III MPEG-1 joint stereo, short blocks at the clicks"},
    {"l3_22k_mono_32.mp3", "l3_22k_mono_32.pcm", 1, 1, "Layer III lower sampling rate, mono"},
    {"l2_48k_stereo_192.mp2", "l2_48k_stereo_192.pcm", 2, 2, "Layer II MPEG-1 stereo, table A"},
    {"l2_24k_mono_64.mp2", "l2_24k_mono_64.pcm", 2, 1, "Layer II lower sampling rate, mono"},
};

TEST(MpegDecoder, decodeFixtureMatchesMpg123Reference) {
    TempFolder scratch("mpegtest");
    std::string dir = scratch.path;
    for (const FixtureCase& c : kFixtures) {
        SCOPED_TRACE(c.why);
        Decoded d = decodeFile(fixtureDir() + "/" + c.stream, dir);
        std::vector<short> ref = readPcm(fixtureDir() + "/" + c.reference);
        ASSERT_FALSE(ref.empty());
        EXPECT_EQ(0, d.exitStatus);
        EXPECT_EQ(ref.size(), d.samples.size());
        Difference diff = compare(d.samples, ref, 0);
        EXPECT_LT(diff.rms, FULL_RMS);
        EXPECT_LE(diff.max, FULL_MAX);
    }
}

TEST(MpegDecoder, granulesPerFrameFollowLayerAndId) {
    for (const FixtureCase& c : kFixtures) {
        SCOPED_TRACE(c.why);
        MpegDecoder decoder;
        ASSERT_TRUE(decoder.open((fixtureDir() + "/" + c.stream).c_str()));
        int granules = 0;
        while (decoder.decodeFrame() == MpegDecoder::FrameResult::Ok) {
            granules += decoder.frameSampleFrames() / MpegDecoder::GRANULE_SAMPLES;
            EXPECT_EQ(c.channels, decoder.frameChannels());
        }
        EXPECT_GT(decoder.getSampleRate(), 0);
        EXPECT_EQ(c.granulesPerFrame * decoder.getFramesDecoded(), granules);
    }
}

// The caller chooses the block size (an audio callback asks for what the card wants): the sound
// is the same, sample for sample, whatever it asks for.
TEST(MpegDecoder, pulledBlocksOfAnySizeGiveTheFrameByFrameSound) {
    const std::string dir = vectorDir();
    SKIP_WITHOUT_TESTDATA_FOLDER(dir);
    const std::string streams[] = {
        dir + "/l3-sin1k0db.bit",             // Layer III joint stereo
        dir + "/M2L3_noise.bit",              // Layer III lower sampling rate: one granule a frame
        dir + "/l2-fl16.bit",                 // Layer II stereo
        fixtureDir() + "/l2_24k_mono_64.mp2", // Layer II mono
    };
    const size_t kBlockFrames[] = {1, 577, 4096};
    for (const std::string& stream : streams) {
        SCOPED_TRACE(stream);
        std::vector<short> expected = decodeByFrames(stream);
        ASSERT_FALSE(expected.empty());
        for (size_t blockFrames : kBlockFrames) {
            SCOPED_TRACE(blockFrames);
            MpegDecoder decoder;
            ASSERT_TRUE(decoder.open(stream.c_str()));
            std::vector<short> pulled;
            while (pullBlock(decoder, blockFrames, &pulled)) {
            }
            EXPECT_TRUE(pulled == expected);
            EXPECT_EQ(0u, decoder.readPcm(pulled.data(), blockFrames)); // the end stays the end
        }
    }
}

// Two streams decoded at once, block by block in turn: each gets its own stream's sound, so no
// state is shared between decoders.
TEST(MpegDecoder, twoDecodersAtOnceKeepTheirOwnStreams) {
    const std::string streams[2] = {fixtureDir() + "/l3_44k_joint_128.mp3", fixtureDir() + "/l3_22k_mono_32.mp3"};
    MpegDecoder decoders[2];
    std::vector<short> pulled[2];
    bool more[2] = {true, true};
    for (int i = 0; i < 2; i++)
        ASSERT_TRUE(decoders[i].open(streams[i].c_str()));
    while (more[0] || more[1])
        for (int i = 0; i < 2; i++)
            if (more[i])
                more[i] = pullBlock(decoders[i], 577, &pulled[i]);
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(streams[i]);
        std::vector<short> alone = decodeByFrames(streams[i]);
        ASSERT_FALSE(alone.empty());
        EXPECT_TRUE(pulled[i] == alone);
    }
}

TEST(MpegDecoder, conformanceStreamsReachFullAccuracy) {
    std::string dir = vectorDir();
    SKIP_WITHOUT_TESTDATA_FOLDER(dir);
    TempFolder scratch("mpegtest");
    std::string tmp = scratch.path;
    int decoded = 0;
    for (const ManifestRow& row : readManifest(dir)) {
        if (row.expect != "decode" || row.file.compare(0, 6, "extra/") == 0)
            continue;
        SCOPED_TRACE(row.file);
        Decoded d = decodeFile(dir + "/" + row.file, tmp);
        std::vector<short> ref = readPcm(dir + "/" + row.reference);
        // The l1-/l2-fl references run on past their shortened streams: compare the stream's frames.
        size_t limit = 0;
        if (row.file.compare(0, 3, "l2-") == 0 && row.file.compare(0, 5, "l2-fl") == 0)
            limit = (size_t)std::atoi(row.frames.c_str()) * 1152 * (size_t)std::atoi(row.channels.c_str());
        Difference diff = compare(d.samples, ref, limit);
        std::printf("  %-28s rms %.4f LSB, max %d LSB over %zu samples\n", row.file.c_str(), diff.rms, diff.max,
                    diff.compared);
        EXPECT_EQ(0, d.exitStatus);
        EXPECT_GE(d.samples.size(), limit > 0 ? limit : ref.size());
        EXPECT_GT(diff.compared, 0u);
        EXPECT_LT(diff.rms, FULL_RMS);
        EXPECT_LE(diff.max, FULL_MAX);
        decoded++;
    }
    EXPECT_EQ(25, decoded); // 8 Layer II and 17 Layer III streams
}

TEST(MpegDecoder, refusedStreamsGiveNoOutputAndStatusOne) {
    std::string dir = vectorDir();
    SKIP_WITHOUT_TESTDATA_FOLDER(dir);
    TempFolder scratch("mpegtest");
    std::string tmp = scratch.path;
    for (const ManifestRow& row : readManifest(dir)) {
        if (row.expect != "refuse")
            continue;
        SCOPED_TRACE(row.file);
        Decoded d = decodeFile(dir + "/" + row.file, tmp);
        EXPECT_EQ(1, d.exitStatus);
        EXPECT_TRUE(d.samples.empty());
    }
}

// Damaged, illegal and tagged streams: no crash, no hang, no read outside a buffer (the
// sanitizer build runs this too); where the damage leaves the frames intact, the output
// matches the stored expectation.
TEST(MpegDecoder, damagedStreamsDecodeSafely) {
    std::string dir = vectorDir();
    SKIP_WITHOUT_TESTDATA_FOLDER(dir);
    static const char* const kIntact[] = {
        "extra/ILL2_center2.bit",
        "extra/ILL2_dual.bit",
        "extra/ILL2_mono.bit",
        "extra/ILL2_scf63.bit",
        "extra/ILL2_samples.bit",
        "extra/ILL2_overalloc1.bit",
        "extra/ILL2_wrongcrc.bit",
        "extra/ILL4_sync.bit",
        "extra/ILL2_layer3.bit",
        "extra/l3-nonstandard-id3v2.bit",
        "extra/l3-nonstandard-id3v1-apetag.bit",
    };
    TempFolder scratch("mpegtest");
    std::string tmp = scratch.path;
    for (const ManifestRow& row : readManifest(dir)) {
        if (row.file.compare(0, 6, "extra/") != 0)
            continue;
        SCOPED_TRACE(row.file);
        Decoded d = decodeFile(dir + "/" + row.file, tmp);
        EXPECT_TRUE(d.exitStatus == 0 || d.exitStatus == 1);
        for (const char* intact : kIntact) {
            if (row.file != intact)
                continue;
            std::vector<short> ref = readPcm(dir + "/" + row.reference);
            Difference diff = compare(d.samples, ref, 0);
            EXPECT_EQ(ref.size(), d.samples.size());
            EXPECT_LE(diff.max, FULL_MAX);
        }
    }
}

TEST(MpegDecoder, missingFileExitsWithStatusOne) {
    TempFolder scratch("mpegtest");
    std::string tmp = scratch.path;
    testing::internal::CaptureStderr();
    Decoded d = decodeFile(tmp + "/no-such-file.mp3", tmp);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, d.exitStatus);
    EXPECT_NE(std::string::npos, err.find("Could not open file"));
}
