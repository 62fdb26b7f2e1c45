// SoundPlayer: plays one MPEG audio file through the AudioDevice on a thread of its own. The thread
// pulls the first granules from its decoder (which opens the device), waits for release(), then pulls
// granule after granule into two playback buffers that are queued alternately to the device: the
// decoder runs at most one buffer ahead of what is heard. At the end of the stream the last, partly
// filled buffer plays out and the device falls silent; stop() cuts the sound off at once.
//
// Caller's side (one thread): open(path) and start() at program start, release() once the pictures
// are ready, stop() before SDL shuts down. Shared with the player's thread: the stop flag (atomic),
// the handshake under `mutex`, and the device, which locks its own queue. Everything else belongs to
// the player's thread between start() and stop().
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/AudioDevice.h"
#include "audio/AudioDeviceRequest.h"
#include "audio/MpegDecoder.h"

class SoundPlayer {
public:
    enum { PLAY_BUFFER_BYTES = 0x24000 }; // one playback buffer: 64 stereo or 128 mono granules
    enum { PREROLL_GRANULES = 4 };        // pulled before the wait for release(): two MPEG-1 frames

    SoundPlayer();
    ~SoundPlayer(); // stops a running thread
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    bool open(const char* path);      // the stream to play; false (with a message) unless a regular file that opens
    bool start();                     // the thread on the open stream; false (with a message) without an audio device,
                                      // and false without an open stream or while a thread runs
    void release();                   // lets the waiting thread start the music; never lost, also before it waits
    void stop();                      // stop request, wake-up, join, device and stream closed; harmless when idle
    bool isRunning() const;           // true between start() and stop()
    bool isWaitingForRelease() const; // true while the thread waits for release() (or stop())
    bool hasFinished() const;         // true once the thread is done (it still needs stop())

    // What the thread did; read it after stop(), or while the thread waits.
    AudioDevice& getDevice();
    int getRate() const;                                 // Hz the device was opened with, 0 before
    int getChannels() const;                             // channels the device was opened with, 0 before
    int getQueuedBuffers() const;                        // playback buffers queued to the device
    int getGranuleCount() const;                         // granules pulled from the decoder
    int getFramesDecoded() const;                        // frames with sound the decoder gave
    const AudioDeviceRequest& getRequest(int buf) const; // the request of playback buffer 0 or 1
    const unsigned char* getBuffer(int buf) const;       // playback buffer 0 or 1

private:
    void run();             // the thread: pre-roll, wait for release, play, play out, close
    void waitForRelease();  // until release() or stop()
    bool pullGranule();     // one granule into the buffer being filled; false at the end or on a stop
    bool openOutput();      // the device in the stream's format, at the first granule; false: no device
    bool queueBuffer();     // sends the buffer being filled; false when a stop broke the wait
    void playOut();         // the partly filled buffer and the queued one play to their end
    void requestStop();     // the stop flag, the device's break, the handshake woken
    int frameBytes() const; // bytes of one sample frame on the device

    MpegDecoder decoder;
    AudioDevice device;
    std::thread thread;

    // The start handshake: `released` and `waiting` are guarded by `mutex`.
    mutable std::mutex mutex;
    std::condition_variable cond;
    bool released;
    bool waiting;
    std::atomic<bool> stopRequested;
    std::atomic<bool> finished;

    // The player's thread alone between start() and stop().
    bool streamOpen;                // open() succeeded and stop() has not closed it
    std::vector<short> buffers[2];  // the two playback buffers, PLAY_BUFFER_BYTES each
    AudioDeviceRequest requests[2]; // one request per playback buffer
    // The playback state of one run, set anew by start().
    struct Playback {
        AudioDeviceRequest* previous = nullptr; // the request queued last, null before the first
        int current = 0;                        // index of the buffer being filled
        int fill = 0;                           // bytes in the buffer being filled
        int rate = 0;                           // Hz of the device, 0 before it opens
        int channels = 0;                       // channels of the device, 0 before it opens
        int queuedBuffers = 0;                  // buffers sent to the device
        int granuleCount = 0;                   // granules pulled
    };
    Playback play;
};
