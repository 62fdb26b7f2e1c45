// The soundtrack thread against SDL's "disk" audio driver, which writes every stream SDL pulls
// from the device callback into a file: the file holds exactly what reached the device.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "DiskAudio.h"
#include "audio/MpegDecoder.h"
#include "audio/MpegGlobals.h"
#include "audio/SoundPlayer.h"

namespace {

// The small streams of tools/gen_mpeg_fixtures.sh.
std::string fixture(const char* name) {
    return std::string(DEMOPLAY_SOURCE_DIR) + "/tests/audio/mpeg_fixtures/" + name;
}

void collectGranule(const short* samples, int nch, void* into) {
    std::vector<short>* all = static_cast<std::vector<short>*>(into);
    all->insert(all->end(), samples, samples + 576 * nch);
}

// The decoder's whole output for a stream, granule after granule.
std::vector<short> decodeWhole(const std::string& path) {
    std::vector<short> all;
    MpegDecoder& decoder = MpegDecoder::getInstance();
    int output = decoder.getOutput();
    decoder.setOutput(0);
    decoder.setSink(&collectGranule, &all);
    if (decoder.openFile(path.c_str())) {
        decoder.decodeMPEG();
        while (decoder.decodeMPEGLoop() == 0) {
        }
        decoder.closeInput();
    }
    decoder.setSink(nullptr, nullptr);
    decoder.setOutput(output);
    return all;
}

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

bool waitFor(bool (*condition)(), int seconds) {
    std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool threadWaitsForRelease() {
    return SoundPlayer::getInstance().isWaitingForRelease();
}
bool threadFinished() {
    return SoundPlayer::getInstance().hasFinished();
}
bool bothBuffersQueued() {
    return SoundPlayer::getInstance().getDevice().getQueuedCount() == 2;
}

// Runs the player core on this thread the way the thread entry does, without the handshake.
int runCore(const std::string& path, int frames) {
    SoundPlayer& player = SoundPlayer::getInstance();
    std::string file = path;
    char* argv[2] = {nullptr, &file[0]};
    quit2 = false;
    snd_eof = false;
    int result = player.main2(2, argv);
    for (int i = 0; i < frames && MpegDecoder::getInstance().decodeMPEGLoop() == 0; i++) {
    }
    return result;
}

void endCore() {
    SoundPlayer& player = SoundPlayer::getInstance();
    player.playExit();
    player.main2Exit();
    quit2 = false;
    snd_eof = false;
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
        std::vector<short> expected = decodeWhole(fixture(c.file));
        // One granule of 576 samples per frame at these rates: the whole stream, the last frame included.
        ASSERT_EQ((size_t)c.frames * 576 * c.channels, expected.size());

        DiskAudio disk;
        SoundPlayer& player = SoundPlayer::getInstance();
        testing::internal::CaptureStdout();
        ASSERT_TRUE(player.start(fixture(c.file).c_str()));
        ASSERT_TRUE(waitFor(&threadWaitsForRelease, 30));
        player.release();
        ASSERT_TRUE(waitFor(&threadFinished, 60));
        player.stop();
        testing::internal::GetCapturedStdout();

        AudioDevice& device = player.getDevice();
        EXPECT_EQ((long long)(expected.size() * sizeof(short)), device.getBytesPlayed());
        EXPECT_EQ(c.rate, player.PlayFreq);
        EXPECT_EQ(c.channels, player.PlayChannels);
        int granuleBytes = 576 * 2 * c.channels;
        EXPECT_EQ((c.frames * granuleBytes + SoundPlayer::PLAY_BUFFER_BYTES - 1) / SoundPlayer::PLAY_BUFFER_BYTES,
                  player.PlayCnt);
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

TEST(SoundPlayer, requestsCarryTheStreamFormatAndLinkBackToBack) {
    for (const RequestCase& c : kRequestCases) {
        SCOPED_TRACE(c.why);
        DiskAudio disk;
        SoundPlayer& player = SoundPlayer::getInstance();
        testing::internal::CaptureStdout();
        ASSERT_EQ(SoundPlayer::MAIN2_OK, runCore(fixture(c.file), 0));
        int frames = 0;
        while (player.PlayCnt == 0 && MpegDecoder::getInstance().decodeMPEGLoop() == 0) {
            frames++;
            if (player.PlayCnt == 0) {
                ASSERT_LT(player.BufferFill, SoundPlayer::PLAY_BUFFER_BYTES);
                ASSERT_EQ(player.getGranuleCount() * c.granuleBytes, player.BufferFill);
            }
        }
        ASSERT_EQ(1, player.PlayCnt);
        // The first buffer went out with its 64th (stereo) or 128th (mono) granule.
        EXPECT_EQ(c.granules * c.granuleBytes, SoundPlayer::PLAY_BUFFER_BYTES);
        EXPECT_EQ(c.granules, player.getGranuleCount() - player.BufferFill / c.granuleBytes);
        AudioDeviceRequest* first = player.AHIReqs[0];
        EXPECT_EQ(AudioDeviceRequest::CMD_WRITE, first->command);
        EXPECT_EQ(3, first->command);
        EXPECT_EQ(0, first->flags);
        EXPECT_EQ(player.PlayBuffer[0], first->data);
        EXPECT_EQ(0x24000, first->length);
        EXPECT_EQ(0, first->offset);
        EXPECT_EQ(c.type, first->type);
        EXPECT_EQ(c.frequency, first->frequency);
        EXPECT_EQ(0x10000, first->volume);
        EXPECT_EQ(0x8000, first->position);
        EXPECT_EQ(nullptr, first->link);

        while (player.PlayCnt == 1 && MpegDecoder::getInstance().decodeMPEGLoop() == 0) {
        }
        ASSERT_EQ(2, player.PlayCnt);
        AudioDeviceRequest* second = player.AHIReqs[1];
        EXPECT_EQ(player.PlayBuffer[1], second->data);
        EXPECT_EQ(first, second->link);
        EXPECT_EQ(c.type, second->type);
        EXPECT_EQ(0, player.Buffer); // filling the first buffer again
        endCore();
        testing::internal::GetCapturedStdout();
    }
}

// Mended: with mono and stereo frames mixed, a buffer sized for whole granules of one kind
// received granules of the other and was written past its end.
TEST(SoundPlayer, mixedMonoAndStereoFramesKeepTheFirstFramesFormat) {
    DiskAudio disk;
    SoundPlayer& player = SoundPlayer::getInstance();
    testing::internal::CaptureStdout();
    // Frames 0-9 mono, 10-109 two channels, 110-127 mono.
    ASSERT_EQ(SoundPlayer::MAIN2_OK, runCore(fixture("sp_44k_mixed_128.mp3"), 1000));
    EXPECT_EQ(1, player.PlayChannels);
    EXPECT_EQ(1, player.getDevice().getChannels());
    int granules = player.getGranuleCount();
    EXPECT_EQ(128 * 2, granules);
    endCore();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(granules * 1152LL, player.getDevice().getBytesPlayed());
}

TEST(SoundPlayer, stopRequestBetweenFramesEndsDecodingBeforeTheNextFrame) {
    DiskAudio disk;
    SoundPlayer& player = SoundPlayer::getInstance();
    testing::internal::CaptureStdout();
    ASSERT_EQ(SoundPlayer::MAIN2_OK, runCore(fixture("l3_44k_joint_128.mp3"), 4));
    MpegDecoder& decoder = MpegDecoder::getInstance();
    int framesBefore = decoder.getFramesDecoded();
    EXPECT_EQ(5, framesBefore);
    quit2 = true; // the driver's stop request, between two frames
    player.decodeUntilStopped();
    EXPECT_EQ(framesBefore, decoder.getFramesDecoded());
    endCore();
    testing::internal::GetCapturedStdout();
}

TEST(SoundPlayer, stopWhileWaitingForReleaseDecodesNothingMore) {
    DiskAudio disk;
    SoundPlayer& player = SoundPlayer::getInstance();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(player.start(fixture("l3_44k_joint_128.mp3").c_str()));
    ASSERT_TRUE(waitFor(&threadWaitsForRelease, 30));
    player.stop();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(player.isRunning());
    EXPECT_EQ(2, MpegDecoder::getInstance().getFramesDecoded()); // the two frames before the wait
    EXPECT_EQ(0, player.PlayCnt);
    EXPECT_EQ(0, player.getDevice().getBytesPlayed());
    EXPECT_FALSE(player.getDevice().isOpen());
}

// With SDL pausing a whole second after each 46 ms callback, a buffer takes about 18 s to play:
// a stop that did not wake the thread's wait for it would take that long.
TEST(SoundPlayer, stopWakesTheThreadWaitingForTheDevice) {
    DiskAudio disk(1000);
    SoundPlayer& player = SoundPlayer::getInstance();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(player.start(fixture("sp_44k_stereo_100.mp3").c_str()));
    player.release();                             // before the thread waits: must not be lost
    ASSERT_TRUE(waitFor(&bothBuffersQueued, 30)); // the thread now waits for the first one to play
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::chrono::steady_clock::time_point begin = std::chrono::steady_clock::now();
    player.stop();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    testing::internal::GetCapturedStdout();
    EXPECT_LT(seconds, 5.0);
    EXPECT_FALSE(player.isRunning());
    EXPECT_EQ(2, player.PlayCnt); // it was waiting for the first buffer to play
    EXPECT_LT(player.getDevice().getBytesPlayed(), 2LL * SoundPlayer::PLAY_BUFFER_BYTES);
}

TEST(SoundPlayer, earlyReleaseIsNotLostAndTheStreamPlaysToItsEnd) {
    DiskAudio disk;
    SoundPlayer& player = SoundPlayer::getInstance();
    std::vector<short> expected = decodeWhole(fixture("l3_44k_joint_128.mp3"));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(player.start(fixture("l3_44k_joint_128.mp3").c_str()));
    player.release();
    EXPECT_TRUE(waitFor(&threadFinished, 60));
    player.stop();
    testing::internal::GetCapturedStdout();
    // 13 frames = 26 granules: less than one buffer, which plays out at the end.
    EXPECT_EQ(1, player.PlayCnt);
    EXPECT_EQ((long long)(expected.size() * sizeof(short)), player.getDevice().getBytesPlayed());
}

TEST(SoundPlayer, missingSoundtrackFileLeavesTheCallerRunning) {
    DiskAudio disk;
    SoundPlayer& player = SoundPlayer::getInstance();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(player.start("no/such/kaleidon.mp3"));
    ASSERT_TRUE(waitFor(&threadWaitsForRelease, 30));
    player.release();
    EXPECT_TRUE(waitFor(&threadFinished, 30));
    player.stop();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("no/such/kaleidon.mp3\n"));
    EXPECT_NE(std::string::npos, out.find("Could not open file no/such/kaleidon.mp3!\n"));
    EXPECT_EQ(0, player.PlayCnt);
    EXPECT_EQ(0, player.getGranuleCount());
}

// A named pipe as the soundtrack used to block the thread in its open for ever,
// and with it the player, which waits for the thread to start.
TEST(SoundPlayer, namedPipeSoundtrackIsRefusedWithoutWaiting) {
    DiskAudio disk;
    TempFolder folder("pipe");
    ASSERT_TRUE(folder.ok());
    const std::string pipe = folder.relative + "/kaleidon.mp3";
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    SoundPlayer& player = SoundPlayer::getInstance();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(player.start(pipe.c_str()));
    EXPECT_TRUE(waitFor(&threadWaitsForRelease, 30));
    player.release();
    EXPECT_TRUE(waitFor(&threadFinished, 30));
    player.stop();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("Could not open file " + pipe + "!\n"));
    EXPECT_EQ(0, player.getGranuleCount());
}

TEST(SoundPlayer, noAudioDeviceIsReportedAndNothingIsRead) {
    DiskAudio disk;
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SoundPlayer& player = SoundPlayer::getInstance();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(player.start(fixture("l3_44k_joint_128.mp3").c_str()));
    ASSERT_TRUE(waitFor(&threadWaitsForRelease, 30));
    player.release();
    EXPECT_TRUE(waitFor(&threadFinished, 30));
    player.stop();
    std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, err.find("\nError: Can't open AHI V4\n\n"));
    EXPECT_EQ(0, player.filesize); // the file was never opened
    EXPECT_EQ(0, player.getGranuleCount());
    EXPECT_EQ(nullptr, player.PlayBuffer[0]);
}

TEST(SoundPlayer, stopWithoutStartAndTwiceIsHarmless) {
    SoundPlayer& player = SoundPlayer::getInstance();
    player.stop();
    player.stop();
    EXPECT_FALSE(player.isRunning());
    quit2 = false;
    snd_eof = false;
}
