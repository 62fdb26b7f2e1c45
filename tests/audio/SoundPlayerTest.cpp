// The soundtrack thread against SDL's "disk" audio driver, which writes every stream SDL pulls
// from the device callback into a file: the file holds exactly what reached the device.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DiskAudio.h"
#include "audio/MpegDecoder.h"
#include "audio/SoundPlayer.h"

namespace {

// True when `expected` reached the device whole and in order, with only silence (whole zero
// frames, SDL's filler while the queue was empty) before, between or after its samples.
bool playedInOrder(const std::vector<short>& played, const std::vector<short>& expected, int channels,
                   std::string* why) {
    size_t p = 0;
    for (size_t e = 0; e < expected.size(); e += channels) {
        while (p < played.size()) {
            bool same = true, silent = true;
            for (int c = 0; c < channels; c++) {
                same = same && played[p + c] == expected[e + c];
                silent = silent && played[p + c] == 0;
            }
            if (same)
                break;
            if (!silent) {
                *why = "sample frame " + std::to_string(e / channels) + " differs at device frame " +
                       std::to_string(p / channels);
                return false;
            }
            p += channels;
        }
        if (p >= played.size()) {
            *why = "device output ends before sample frame " + std::to_string(e / channels);
            return false;
        }
        p += channels;
    }
    for (; p < played.size(); p++)
        if (played[p] != 0) {
            *why = "extra sound after the stream at device sample " + std::to_string(p);
            return false;
        }
    return true;
}

bool waitFor(const std::function<bool()>& condition, int seconds) {
    std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool waitsForRelease(const SoundPlayer& player) {
    return waitFor([&] { return player.isWaitingForRelease(); }, 30);
}

bool finishes(const SoundPlayer& player) {
    return waitFor([&] { return player.hasFinished(); }, 60);
}

// The stream played from start to end on a player, released at once.
void playWhole(SoundPlayer& player, const std::string& path) {
    ASSERT_TRUE(player.open(path.c_str()));
    ASSERT_TRUE(player.start());
    player.release();
    ASSERT_TRUE(finishes(player));
    player.stop();
}

struct WholeCase {
    const char* file;
    int rate, channels, frames;
    const char* why;
};
const WholeCase kWholeCases[] = {
    {"sp_22k_stereo_130.mp3", 22050, 2, 130, "stereo: 2 full buffers and a partial one of 2 granules"},
    {"sp_24k_mono_150.mp3", 24000, 1, 150, "mono: 1 full buffer and a partial one of 22 granules"},
};

} // namespace

TEST(SoundPlayer, diskDriverReceivesWholeOutputInOrder) {
    for (const WholeCase& c : kWholeCases) {
        SCOPED_TRACE(c.why);
        std::vector<short> expected = decodeWhole(mpegFixture(c.file));
        // One granule of 576 samples per frame at these rates: the whole stream, the last frame included.
        ASSERT_EQ((size_t)c.frames * 576 * c.channels, expected.size());

        DiskAudio disk;
        SoundPlayer player;
        playWhole(player, mpegFixture(c.file));

        EXPECT_EQ((long long)(expected.size() * sizeof(short)), player.getDevice().getBytesPlayed());
        EXPECT_EQ(c.rate, player.getRate());
        EXPECT_EQ(c.channels, player.getChannels());
        int granuleBytes = 576 * 2 * c.channels;
        EXPECT_EQ((c.frames * granuleBytes + SoundPlayer::PLAY_BUFFER_BYTES - 1) / SoundPlayer::PLAY_BUFFER_BYTES,
                  player.getQueuedBuffers());
        std::string why;
        EXPECT_TRUE(playedInOrder(disk.samples(), expected, c.channels, &why)) << why;
    }
}

struct RequestCase {
    const char* file;
    int granules, type, frequency, granuleBytes;
    const char* why;
};
const RequestCase kRequestCases[] = {
    {"sp_44k_stereo_100.mp3", 64, AudioDeviceRequest::TYPE_STEREO16, 44100, 2304, "stereo 44.1 kHz"},
    {"sp_44k_mono_140.mp3", 128, AudioDeviceRequest::TYPE_MONO16, 44100, 1152, "mono 44.1 kHz"},
};

// With SDL pausing a whole second after each 46 ms callback the first buffer takes about 18 s to
// play: the thread queues both buffers and then waits for the first, and the stop finds it there.
TEST(SoundPlayer, requestsCarryTheStreamFormatAndFollowEachOther) {
    for (const RequestCase& c : kRequestCases) {
        SCOPED_TRACE(c.why);
        DiskAudio disk(1000);
        SoundPlayer player;
        ASSERT_TRUE(player.open(mpegFixture(c.file).c_str()));
        ASSERT_TRUE(player.start());
        player.release();
        ASSERT_TRUE(waitFor([&] { return player.getDevice().getQueuedCount() == 2; }, 30));
        player.stop();

        ASSERT_EQ(2, player.getQueuedBuffers());
        // Each buffer went out full, with its 64th (stereo) or 128th (mono) granule.
        EXPECT_EQ(c.granules * c.granuleBytes, SoundPlayer::PLAY_BUFFER_BYTES);
        EXPECT_EQ(2 * c.granules, player.getGranuleCount());
        for (int buf = 0; buf < 2; buf++) {
            const AudioDeviceRequest& request = player.getRequest(buf);
            EXPECT_EQ(player.getBuffer(buf), request.data);
            EXPECT_EQ(0x24000, request.length);
            EXPECT_EQ(c.type, request.type);
            EXPECT_EQ(c.frequency, request.frequency);
        }
        EXPECT_LT(player.getDevice().getBytesPlayed(), 2LL * SoundPlayer::PLAY_BUFFER_BYTES);
    }
}

// Mended: with mono and stereo frames mixed, a buffer sized for whole granules of one kind
// received granules of the other and was written past its end.
TEST(SoundPlayer, mixedMonoAndStereoFramesKeepTheFirstFramesFormat) {
    DiskAudio disk;
    SoundPlayer player;
    // Frames 0-9 mono, 10-109 two channels, 110-127 mono.
    playWhole(player, mpegFixture("sp_44k_mixed_128.mp3"));
    EXPECT_EQ(1, player.getChannels());
    int granules = player.getGranuleCount();
    EXPECT_EQ(128 * 2, granules);
    EXPECT_EQ(granules * 1152LL, player.getDevice().getBytesPlayed());
}

// A stop from another thread at any moment of the playing: the thread ends, the device closes,
// and the same player then plays the same stream again whole, so nothing of the stopped run is left.
TEST(SoundPlayer, stopFromAnotherThreadIsCleanAtAnyMoment) {
    enum Moment { WHILE_STARTING, WHILE_WAITING, WHILE_DECODING };
    struct StopCase {
        Moment moment;
        const char* why;
    };
    const StopCase cases[] = {
        {WHILE_STARTING, "right after start: the first granules are being decoded"},
        {WHILE_WAITING, "while the thread waits for the release"},
        {WHILE_DECODING, "right after the release: the stream is being decoded and queued"},
    };
    const std::string stream = mpegFixture("sp_22k_stereo_130.mp3");
    const std::vector<short> expected = decodeWhole(stream);
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.why);
        DiskAudio disk;
        SoundPlayer player;
        ASSERT_TRUE(player.open(stream.c_str()));
        ASSERT_TRUE(player.start());
        if (c.moment == WHILE_WAITING) {
            ASSERT_TRUE(waitsForRelease(player));
        } else if (c.moment == WHILE_DECODING) {
            player.release();
        }
        std::thread stopper([&] { player.stop(); });
        stopper.join();
        EXPECT_FALSE(player.isRunning());
        EXPECT_FALSE(player.getDevice().isOpen());
        EXPECT_LE(player.getDevice().getBytesPlayed(), (long long)(expected.size() * sizeof(short)));

        playWhole(player, stream);
        EXPECT_EQ((long long)(expected.size() * sizeof(short)), player.getDevice().getBytesPlayed());
        std::string why;
        EXPECT_TRUE(playedInOrder(disk.samples(), expected, 2, &why)) << why;
    }
}

TEST(SoundPlayer, stopWhileWaitingForReleaseDecodesNothingMore) {
    DiskAudio disk;
    SoundPlayer player;
    ASSERT_TRUE(player.open(mpegFixture("l3_44k_joint_128.mp3").c_str()));
    ASSERT_TRUE(player.start());
    ASSERT_TRUE(waitsForRelease(player));
    player.stop();
    EXPECT_FALSE(player.isRunning());
    EXPECT_EQ(2, player.getFramesDecoded()); // the two frames before the wait
    EXPECT_EQ(0, player.getQueuedBuffers());
    EXPECT_EQ(0, player.getDevice().getBytesPlayed());
    EXPECT_FALSE(player.getDevice().isOpen());
}

// With SDL pausing a whole second after each 46 ms callback, a buffer takes about 18 s to play:
// a stop that did not wake the thread's wait for it would take that long.
TEST(SoundPlayer, stopWakesTheThreadWaitingForTheDevice) {
    DiskAudio disk(1000);
    SoundPlayer player;
    ASSERT_TRUE(player.open(mpegFixture("sp_44k_stereo_100.mp3").c_str()));
    ASSERT_TRUE(player.start());
    player.release(); // before the thread waits: must not be lost
    // the thread now waits for the first buffer to play
    ASSERT_TRUE(waitFor([&] { return player.getDevice().getQueuedCount() == 2; }, 30));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::chrono::steady_clock::time_point begin = std::chrono::steady_clock::now();
    player.stop();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_LT(seconds, 5.0);
    EXPECT_FALSE(player.isRunning());
    EXPECT_EQ(2, player.getQueuedBuffers()); // it was waiting for the first buffer to play
    EXPECT_LT(player.getDevice().getBytesPlayed(), 2LL * SoundPlayer::PLAY_BUFFER_BYTES);
}

TEST(SoundPlayer, earlyReleaseIsNotLostAndTheStreamPlaysToItsEnd) {
    DiskAudio disk;
    SoundPlayer player;
    std::vector<short> expected = decodeWhole(mpegFixture("l3_44k_joint_128.mp3"));
    playWhole(player, mpegFixture("l3_44k_joint_128.mp3"));
    // 13 frames = 26 granules: less than one buffer, which plays out at the end.
    EXPECT_EQ(1, player.getQueuedBuffers());
    EXPECT_EQ((long long)(expected.size() * sizeof(short)), player.getDevice().getBytesPlayed());
}

// A missing soundtrack, or a named pipe (whose open would wait for a writer, and the caller with
// it), is refused at once with a message; nothing starts, and the caller goes on without sound.
TEST(SoundPlayer, missingOrUnplayableSoundtrackIsRefusedWithoutWaiting) {
    TempFolder folder("pipe");
    ASSERT_TRUE(folder.ok());
    const std::string pipe = folder.relative + "/kaleidon.mp3";
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    const std::string paths[] = {"no/such/kaleidon.mp3", pipe};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        DiskAudio disk;
        SoundPlayer player;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(player.open(path.c_str()));
        EXPECT_FALSE(player.start());
        player.stop();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
        EXPECT_EQ("cannot open the soundtrack: " + path + "\n", err);
        EXPECT_FALSE(player.isRunning());
        EXPECT_EQ(0, player.getGranuleCount());
    }
}

TEST(SoundPlayer, noAudioDeviceIsReportedAndNothingIsDecoded) {
    DiskAudio disk;
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SoundPlayer player;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(player.open(mpegFixture("l3_44k_joint_128.mp3").c_str()));
    EXPECT_FALSE(player.start());
    player.stop();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ(0u, err.find("cannot open the audio device: ")) << err;
    EXPECT_EQ(std::string::npos, err.find("AHI"));
    EXPECT_FALSE(player.isRunning());
    EXPECT_EQ(0, player.getFramesDecoded());
}

TEST(SoundPlayer, stopWithoutStartAndTwiceIsHarmless) {
    SoundPlayer player;
    player.stop();
    player.stop();
    EXPECT_FALSE(player.isRunning());
}
