// The soundtrack pulled by SDL's audio callback, against SDL's "disk" audio driver (the file holds exactly
// what reached the device), and the same pull called directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "DiskAudio.h"
#include "audio/MpegDecoder.h"
#include "audio/PulledSoundtrack.h"

namespace {

std::vector<short> withoutLeadingSilence(const std::vector<short>& samples) {
    auto first = std::find_if(samples.begin(), samples.end(), [](short s) { return s != 0; });
    return std::vector<short>(first, samples.end());
}

struct Case {
    const char* file;
    int rate, channels;
};
const Case kCases[] = {{"sp_22k_stereo_130.mp3", 22050, 2}, {"sp_24k_mono_150.mp3", 24000, 1},
                       {"l2_48k_stereo_192.mp2", 48000, 2}};

} // namespace

// Pulled in blocks that never line up with the stream's frames, the sound is the decoder's, the first frame
// (read at open() to learn the format) included.
TEST(PulledSoundtrack, PullGivesTheWholeStreamInAnyBlockSize) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        const std::vector<short> expected = decodeWhole(mpegFixture(c.file));
        ASSERT_FALSE(expected.empty());
        PulledSoundtrack soundtrack;
        ASSERT_TRUE(soundtrack.open(mpegFixture(c.file).c_str()));
        EXPECT_EQ(c.rate, soundtrack.getRate());
        EXPECT_EQ(c.channels, soundtrack.getChannels());
        std::vector<short> pulled, block(1000 * 2);
        size_t got;
        while ((got = soundtrack.pull(block.data(), 997)) > 0)
            pulled.insert(pulled.end(), block.begin(), block.begin() + (long)(got * (size_t)c.channels));
        EXPECT_EQ(expected, pulled);
    }
}

// Through the device: the whole stream in order, then silence for as long as the device keeps asking.
TEST(PulledSoundtrack, DeviceGetsTheStreamThenSilence) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        const std::vector<short> expected = decodeWhole(mpegFixture(c.file));
        DiskAudio disk;
        PulledSoundtrack soundtrack;
        ASSERT_TRUE(soundtrack.open(mpegFixture(c.file).c_str()));
        ASSERT_TRUE(soundtrack.start());
        soundtrack.release();
        ASSERT_TRUE(soundtrack.isPlaying());
        const size_t enough = expected.size() + 4 * PulledSoundtrack::DEVICE_SAMPLE_FRAMES * (size_t)c.channels;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (disk.samples().size() < enough && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        soundtrack.stop();
        const std::vector<short> played = withoutLeadingSilence(disk.samples());
        const std::vector<short> sound = withoutLeadingSilence(expected);
        ASSERT_GE(played.size(), sound.size() + 2 * PulledSoundtrack::DEVICE_SAMPLE_FRAMES * (size_t)c.channels);
        EXPECT_TRUE(std::equal(sound.begin(), sound.end(), played.begin()));
        EXPECT_TRUE(std::all_of(played.begin() + (long)sound.size(), played.end(), [](short s) { return s == 0; }));
    }
}
