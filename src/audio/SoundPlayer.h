// SoundPlayer: the soundtrack thread. It opens the MPEG audio file and the audio device, decodes the
// first two frames, waits for the driver's release, then decodes frame after frame and collects the PCM
// in two playback buffers that are queued alternately to the AudioDevice. One player per process.
//
// Driver side (main thread): start() at program start, release() once the window is open, stop() at
// exit before SDL_Quit (also on the early-exit paths). The player core (main2 ... closeDevice) runs
// on the soundtrack thread; tests may also drive it directly from one thread.
//
// Shared between the threads: quit2 and snd_eof (atomics, MpegGlobals.h), the handshake below (under
// `mutex`) and stopRequested; the AudioDevice locks its own queue. Everything else belongs to the
// soundtrack thread while it runs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "audio/AudioDevice.h"
#include "audio/AudioDeviceRequest.h"

class SoundPlayer {
public:
    enum { PLAY_BUFFER_BYTES = 0x24000 }; // one playback buffer: 64 stereo or 128 mono granules
    enum { GRANULE_SAMPLES = 576 };       // samples per channel in one granule
    enum { MAIN2_OK = 0, MAIN2_NO_MEMORY = 5, MAIN2_NO_DEVICE = 20 }; // results of main2
    enum { SIGNAL_REQUEST = 1, SIGNAL_BREAK = 2 };                    // bits of Signals after a wait

    static SoundPlayer& getInstance();        // the one player of the process
    static const char* const SOUNDTRACK_PATH; // "data/MP3/kaleidon.mp3"

    // Driver side (main thread)
    bool start(const char* path = SOUNDTRACK_PATH); // starts the thread on that file; false when one runs already
    void release();                                 // lets the waiting thread start the music; never lost
    void stop();                                    // stop request, wake-up, join, device closed; idempotent
    bool isRunning() const;                         // true between start() and stop()
    bool isWaitingForRelease() const;               // true while the thread waits for release() (or stop())
    bool hasFinished() const;                       // true once the thread has torn down (it still needs stop())

    // Player core (soundtrack thread)
    static void interruptDecodeMPEGLoop(); // thread entry: main2, second frame, handshake, decode, teardown
    int main2(int argc, char** argv);      // argv[1] = file or "-quiet"; MAIN2_OK, MAIN2_NO_DEVICE, MAIN2_NO_MEMORY
    void play(const char* inPath, const char* outPath); // opens the input (and outPath unless null), decodes frame 1
    int printout(const short* samples, int nch); // moves one granule (576 samples x nch) into the playback buffers
    void playExit();                             // closes the input and the output file
    void main2Exit();                            // plays out or aborts what is queued, closes the device, frees buffers
    bool openDevice();                           // audio device and its two requests; false: no device
    void closeDevice();                          // closes the device and deletes the requests; safe when closed
    void decodeUntilStopped();                   // frames until quit2 or the end of the stream, which sets quit2

    AudioDevice& getDevice();    // the audio device (open between the first granule and main2Exit)
    int getGranuleCount() const; // granules printout() took since main2

    // Player state, owned by the soundtrack thread.
    unsigned char* PlayBuffer[2];   // PLAY_BUFFER_BYTES each, zeroed; null when not allocated
    int Buffer;                     // index of the buffer being filled
    unsigned char* BufferPointer;   // next free byte in it
    int BufferFill;                 // bytes already in it
    int PlayCnt;                    // buffers queued to the device so far
    int PlayFreq;                   // Hz, from the first frame that decodes; 0 before
    int PlayChannels;               // output channels, fixed by the first granule; 0 before
    AudioDevice* AHIDevice;         // &device while the device is initialised, else null
    AudioDeviceRequest* AHIReq;     // request of playback buffer 0
    AudioDeviceRequest* AHIReq2;    // request of playback buffer 1
    AudioDeviceRequest* AHIReqs[2]; // AHIReq, AHIReq2, indexed like PlayBuffer
    AudioDeviceRequest* link;       // the request queued last, null before the first
    unsigned Signals;               // SIGNAL_* bits of the last wait
    int quit;                       // 1 after a break: no more granules are queued
    int output;                     // 1: messages are printed; 0 with "-quiet"
    FILE* out_file;                 // copy of the played PCM, null when none
    int noout;                      // 1 while no output file is open
    long filesize;                  // bytes of the input file
    std::string infile;             // the file being played
    int filespec;                   // 1 when a file was given on the command line

private:
    SoundPlayer();
    ~SoundPlayer(); // stops a thread still running so it is never left joinable

    static void granuleSink(const short* samples, int nch, void* player);
    void requestStop();               // quit2, snd_eof, break, handshake wake-up
    void waitForRelease();            // handshake: sleeps until release() or stop()
    int decodeNextFrame();            // 0 ok, -1 at the end, also when no input is open
    bool openOutput(int nch);         // opens the device at the first granule
    void queuePlayBuffer(int length); // sends the buffer being filled, waits for the one before
    void playOut();                   // natural end: queue the partial buffer, wait for the last

    AudioDevice device;              // the platform device behind AHIDevice
    std::thread thread;              // the soundtrack thread, joinable between start and stop
    std::string soundtrackPath;      // file given to start()
    mutable std::mutex mutex;        // start handshake; exists before the thread starts
    std::condition_variable cond;    // signalled by release() and stop()
    bool released;                   // release() was called (under mutex)
    bool waiting;                    // the thread waits for the release (under mutex)
    std::atomic<bool> stopRequested; // stop() was called: abort instead of playing out
    std::atomic<bool> finished;      // the thread has torn down
    bool inputOpen;                  // play() opened the input
    bool outputFailed;               // the device could not be opened at the first granule
    bool deviceStartedByCaller;      // start() already started SDL audio on the caller's thread
    int granuleCount;                // granules taken since main2
};
