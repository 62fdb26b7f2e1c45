// AudioDevice on SDL's "disk" audio driver, which writes every stream SDL pulls from the
// callback into a file: what the file holds is exactly what reached the device.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "DiskAudio.h"
#include "audio/AudioDevice.h"
#include "audio/AudioDeviceRequest.h"

namespace {

// A block whose every sample is non-zero, so that it cannot be confused with SDL's silence.
std::vector<short> patternBlock(int frames, int channels, int seed) {
    // Plays blocks through AudioDevice and reads back what the disk driver wrote. patternBlock
    // makes blocks with no zero samples, so any zero in the output is silence the device inserted
    // and not block data. prepare fills in a request for a block, and each test opens a device,
    // sends requests, then waits on them, breaks them or aborts them. The tests then compare
    // getBytesPlayed and the samples that DiskAudio reads back. Refused and unopened cases check
    // that send fails and that wait returns at once.
    std::vector<short> block(frames * channels);
    for (size_t i = 0; i < block.size(); i++)
        block[i] = (short)(1 + (seed * 7919 + (int)i * 31) % 30000);
    return block;
}

void prepare(AudioDeviceRequest& request, std::vector<short>& block, int channels, int rate) {
    request.data = reinterpret_cast<unsigned char*>(block.data());
    // Length is in bytes: 1000 stereo frames are 2000 samples, so 4000 bytes.
    request.length = (int)(block.size() * sizeof(short));
    request.type = channels == 2 ? AudioDeviceRequest::TYPE_STEREO16 : AudioDeviceRequest::TYPE_MONO16;
    request.frequency = rate;
}

struct FormatCase {
    int rate, channels;
    const char* why;
};
const FormatCase kFormats[] = {
    {44100, 2, "stereo at 44.1 kHz"},
    {22050, 1, "mono at 22.05 kHz"},
};

} // namespace

TEST(AudioDevice, queuedBlocksReachTheDeviceBackToBackInOrder) {
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.why);
        DiskAudio disk(1);
        std::vector<short> blocks[3] = {patternBlock(5000, c.channels, 1), patternBlock(777, c.channels, 2),
                                        patternBlock(12345, c.channels, 3)};
        AudioDeviceRequest requests[3];
        AudioDevice device;
        ASSERT_TRUE(device.open(c.rate, c.channels));
        EXPECT_EQ(c.rate, device.getRate());
        EXPECT_EQ(c.channels, device.getChannels());
        for (int i = 0; i < 3; i++) {
            prepare(requests[i], blocks[i], c.channels, c.rate);
            EXPECT_TRUE(device.send(&requests[i]));
        }
        for (int i = 0; i < 3; i++)
            EXPECT_TRUE(device.wait(&requests[i]));
        // Two bytes per 16-bit sample: stereo gives 2 * 18122 * 2 = 72488 bytes and mono gives
        // 36244.
        long long expectedBytes = 2LL * (5000 + 777 + 12345) * c.channels;
        EXPECT_EQ(expectedBytes, device.getBytesPlayed());
        device.close();

        // Silence may come before the first block and after the last, never between blocks.
        std::vector<short> expected;
        for (const std::vector<short>& block : blocks)
            expected.insert(expected.end(), block.begin(), block.end());
        std::vector<short> played = disk.samples();
        size_t first = 0;
        // Pattern samples are never zero, so the first non-zero sample is the first sample of the
        // first block.
        while (first < played.size() && played[first] == 0)
            first++;
        ASSERT_GE(played.size(), first + expected.size());
        // The three blocks must appear joined with no gap, in the order they were sent.
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), played.begin() + first));
        for (size_t i = first + expected.size(); i < played.size(); i++)
            ASSERT_EQ(0, played[i]) << "sample " << i;
    }
}

TEST(AudioDevice, breakWakesAWaiterAndAbortStopsTheBlock) {
    DiskAudio disk(50); // about 1 s per second of stereo audio
    // 88200 frames of stereo, two seconds at 44100 Hz, so the block is still playing when the
    // break arrives.
    std::vector<short> block = patternBlock(44100 * 2, 2, 4);
    AudioDeviceRequest request;
    AudioDevice device;
    ASSERT_TRUE(device.open(44100, 2));
    prepare(request, block, 2, 44100);
    ASSERT_TRUE(device.send(&request));

    bool played = true;
    // The waiter blocks in wait until signalBreak releases it, which makes wait return false.
    std::thread waiter([&] { played = device.wait(&request); });
    device.signalBreak();
    waiter.join();
    EXPECT_FALSE(played);
    // A break only wakes the waiter: the request stays queued.
    EXPECT_TRUE(device.isPending(&request));
    EXPECT_FALSE(device.wait(&request)); // the break stays until cleared

    device.abort(&request);
    EXPECT_FALSE(device.isPending(&request));
    EXPECT_EQ(AudioDeviceRequest::STATE_ABORTED, request.state);
    long long bytesAtAbort = device.getBytesPlayed();
    // The abort came before the whole 352800-byte block had been handed over.
    EXPECT_LT(bytesAtAbort, (long long)(block.size() * sizeof(short)));
    device.clearBreak();
    EXPECT_FALSE(device.isBreakSignalled());
    device.close();
    // The file holds the part handed over before the abort and nothing of the block after it.
    std::vector<short> written = disk.samples();
    long long blockSamples = 0;
    for (short sample : written)
        blockSamples += sample != 0;
    // Each byte pair handed over is one non-zero pattern sample in the file, so the count of
    // non-zero samples must equal the bytes played divided by 2.
    EXPECT_EQ(bytesAtAbort / 2, blockSamples);
}

TEST(AudioDevice, closeEndsQueuedBlocksSoTheirMemoryCanBeFreed) {
    DiskAudio disk(50);
    std::vector<short>* block = new std::vector<short>(patternBlock(44100 * 4, 2, 5));
    AudioDeviceRequest request;
    AudioDevice device;
    ASSERT_TRUE(device.open(44100, 2));
    prepare(request, *block, 2, 44100);
    ASSERT_TRUE(device.send(&request));
    device.close();
    // After close the request is complete, so wait returns false at once instead of blocking.
    EXPECT_FALSE(device.wait(&request));
    EXPECT_FALSE(device.isOpen());
    delete block; // the device no longer reads it (ASan would tell)
}

TEST(AudioDevice, sendRefusesBlocksItCannotPlay) {
    DiskAudio disk(1);
    std::vector<short> block = patternBlock(1000, 2, 6);
    AudioDevice device;
    AudioDeviceRequest closedRequest;
    prepare(closedRequest, block, 2, 44100);
    EXPECT_FALSE(device.send(&closedRequest));
    // A request refused by a closed device must not leave a waiter hanging.
    EXPECT_FALSE(device.wait(&closedRequest)); // a refused request is complete at once

    ASSERT_TRUE(device.open(44100, 2));
    struct RefusedCase {
        int type, frequency, length;
        const char* why;
    };
    const RefusedCase cases[] = {
        {AudioDeviceRequest::TYPE_MONO16, 44100, 4000, "mono block on a stereo stream"},
        {AudioDeviceRequest::TYPE_STEREO16, 48000, 4000, "another rate"},
        {AudioDeviceRequest::TYPE_STEREO16, 44100, 4002, "a partial sample frame"},
        {AudioDeviceRequest::TYPE_STEREO16, 44100, 0, "an empty block"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.why);
        AudioDeviceRequest request;
        prepare(request, block, 2, 44100);
        request.type = c.type;
        request.frequency = c.frequency;
        request.length = c.length;
        EXPECT_FALSE(device.send(&request));
        EXPECT_EQ(AudioDeviceRequest::STATE_ABORTED, request.state);
    }
    // None of the refused requests counted toward the bytes played.
    EXPECT_EQ(0, device.getBytesPlayed());
    device.close();
}

TEST(AudioDevice, openFailsWithoutADriverAndWorksOnceOneIsThere) {
    DiskAudio disk(1);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioDevice device;
    // With an unknown driver named, initialisation and open both fail.
    EXPECT_FALSE(device.initialise());
    EXPECT_FALSE(device.open(44100, 2));
    EXPECT_FALSE(device.isOpen());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    // Once the disk driver is named again, open succeeds without a separate initialise call.
    EXPECT_TRUE(device.open(44100, 2));
    device.close();
    // Close leaves the device uninitialised as well as closed.
    EXPECT_FALSE(device.isInitialised());
}
