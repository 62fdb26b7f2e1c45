// AudioDevice: plays queued blocks of interleaved signed 16-bit PCM through SDL 1.2 audio, back to
// back without a gap, and tells when each block has reached the sound card. SDL has one audio device
// per process, so only one AudioDevice may be open at a time.
//
// Threads: the SDL audio thread pulls the queued blocks in its callback under `lock`; any other thread
// may send, wait, abort and signal a break. A waiting thread sleeps on `changed`, never spins.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "audio/AudioDeviceRequest.h"

class AudioDevice {
public:
    AudioDevice();
    ~AudioDevice(); // closes the device when open

    bool initialise();                 // starts SDL's audio subsystem; false when it has no driver
    bool open(int rate, int channels); // opens SDL audio for this stream format (1 or 2 channels) and
                                       // starts it; SDL converts when the card wants another format
    void close();                      // aborts what is queued, closes SDL audio and its subsystem
    bool isInitialised() const;        // true between initialise() and close()
    bool isOpen() const;               // true between a successful open() and close()
    int getRate() const;               // Hz of the open stream, 0 when closed
    int getChannels() const;           // channels of the open stream, 0 when closed

    bool send(AudioDeviceRequest* request);  // queues the block behind those already queued; false when refused
                                             // (closed, empty block, or a format other than the open one)
    bool wait(AudioDeviceRequest* request);  // sleeps until the block completes or a break is signalled;
                                             // true when it played to its end
    void abort(AudioDeviceRequest* request); // takes the block off the queue (completed as aborted)
    bool isPending(const AudioDeviceRequest* request) const; // true while the block is queued
    int getQueuedCount() const;                              // blocks queued and not yet done

    void signalBreak();            // wakes every wait; waits return at once until clearBreak()
    void clearBreak();             // forgets the break
    bool isBreakSignalled() const; // true between signalBreak() and clearBreak()

    long long getBytesPlayed() const; // bytes of blocks handed to SDL since open()
    std::string getError() const;     // why the last initialise() or open() failed (SDL's words)

private:
    static void fillCallback(void* device, unsigned char* stream, int len); // SDL's callback
    void fill(unsigned char* stream, int len); // SDL audio thread: copy queued blocks into the stream
    void completeDelivered();                  // under lock: blocks handed over in the previous call are done
    void complete(AudioDeviceRequest* request, int state); // under lock: ends a request and wakes the waiters
    void keepError(const std::string& text);               // the text getError() gives
    void keepSdlError(const char* fallback);               // SDL's error text, or fallback when SDL has none

    mutable std::mutex lock;               // guards everything below and the requests' state
    std::condition_variable changed;       // a request completed or a break arrived
    std::deque<AudioDeviceRequest*> queue; // blocks to play, oldest first
    bool initialised;                      // SDL audio subsystem started by us
    bool opened;                           // SDL audio open and running
    bool breakSignalled;                   // waits return at once
    int rate;                              // Hz of the open stream
    int channels;                          // channels of the open stream
    long long bytesPlayed;                 // bytes handed to SDL since open
    std::string error;                     // why the last initialise() or open() failed
};
