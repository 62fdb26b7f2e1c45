// PulledSoundtrack: plays one MPEG audio file with no thread of its own. SDL's audio callback pulls the
// decoded sound from the decoder as the device asks for it, so it runs wherever SDL runs its callback
// (SDL's audio thread natively, the page's own thread in a browser). The same pull, called directly,
// gives the sound that would be played (pull()), e.g. to check it.
//
// Order: open(path) reads the stream's first frame (its rate and channels), start() checks a stream is
// open, release() opens the device and starts the sound (SDL must be initialised by then: in a browser
// SDL_InitSubSystem alone does not start audio), stop() closes the device, then the stream.
#pragma once

#include <cstddef>

#include "audio/MpegDecoder.h"

class PulledSoundtrack {
public:
    enum { DEVICE_SAMPLE_FRAMES = 2048 }; // the callback's block: a power of two, as browsers need

    PulledSoundtrack();
    ~PulledSoundtrack(); // stop()
    PulledSoundtrack(const PulledSoundtrack&) = delete;
    PulledSoundtrack& operator=(const PulledSoundtrack&) = delete;

    bool open(const char* path); // false (with a message) unless the file opens and holds a frame with sound
    bool start();                // true with an open stream: the device opens at release()
    void release();              // opens the device in the stream's format and starts the sound
    void stop();                 // device closed, then the stream; harmless when idle
    bool isPlaying() const { return playing; } // the device is open and pulling

    int getRate() const { return rate; }         // Hz of the stream, 0 before open()
    int getChannels() const { return channels; } // channels of the stream, 0 before open()
    // Up to maxSampleFrames interleaved sample frames; fewer only at the end of the stream.
    size_t pull(short* out, size_t maxSampleFrames);

private:
    static void fillCallback(void* soundtrack, unsigned char* stream, int len); // SDL's callback
    void fill(unsigned char* stream, int len); // the sound, then silence: SDL does not clear the block

    MpegDecoder decoder;
    bool streamOpen; // open() succeeded and stop() has not closed it
    bool playing;    // the device is open
    int rate;
    int channels;
};
