// PulledSoundtrack: the soundtrack pulled from the decoder by SDL's audio callback.
#include "audio/PulledSoundtrack.h"

#include <SDL/SDL.h>

#include <cstdio>
#include <cstring>

PulledSoundtrack::PulledSoundtrack() : streamOpen(false), playing(false), rate(0), channels(0) {}

PulledSoundtrack::~PulledSoundtrack() {
    stop();
}

// Any earlier device and stream are closed first, so calling open() again starts fresh.
bool PulledSoundtrack::open(const char* path) {
    stop();
    if (!decoder.open(path)) {
        std::fprintf(stderr, "demoplay: no soundtrack: cannot open \"%s\"\n", path);
        return false;
    }
    // The first frame with sound tells the device format; readPcm hands that frame out first.
    while (decoder.frameSampleFrames() == 0) {
        // Frames without sound are skipped. A decode error or the end of the stream before any
        // sound means there is no soundtrack.
        if (decoder.decodeFrame() != MpegDecoder::FrameResult::Ok) {
            std::fprintf(stderr, "demoplay: no soundtrack: \"%s\" holds no MPEG audio\n", path);
            decoder.close();
            return false;
        }
    }
    rate = decoder.getSampleRate();
    channels = decoder.getChannels();
    streamOpen = true;
    return true;
}

bool PulledSoundtrack::start() {
    return streamOpen;
}

void PulledSoundtrack::release() {
    // This does nothing without an open stream or when the device is already open. If
    // SDL_OpenAudio fails, playing stays false and the stream stays open.
    if (!streamOpen || playing)
        return;
    SDL_AudioSpec wanted;
    std::memset(&wanted, 0, sizeof wanted);
    wanted.freq = rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = (Uint8)channels;
    wanted.samples = DEVICE_SAMPLE_FRAMES;
    wanted.callback = fillCallback;
    wanted.userdata = this;
    // Passing a null obtained spec makes SDL convert to exactly the wanted rate and channel count.
    if (SDL_OpenAudio(&wanted, nullptr) < 0) {
        std::fprintf(stderr, "demoplay: no sound: %s\n", SDL_GetError());
        return;
    }
    playing = true;
    SDL_PauseAudio(0);
}

void PulledSoundtrack::stop() {
    if (playing)
        SDL_CloseAudio(); // no callback runs after this
    playing = false;
    if (streamOpen)
        decoder.close();
    streamOpen = false;
}

size_t PulledSoundtrack::pull(short* out, size_t maxSampleFrames) {
    return streamOpen ? decoder.readPcm(out, maxSampleFrames) : 0;
}

void PulledSoundtrack::fillCallback(void* soundtrack, unsigned char* stream, int len) {
    static_cast<PulledSoundtrack*>(soundtrack)->fill(stream, len);
}

void PulledSoundtrack::fill(unsigned char* stream, int len) {
    const size_t frameBytes = (size_t)channels * sizeof(short);
    // The byte block is turned into sample frames. For example, stereo with len 8192 gives 2048
    // frames; if only 1000 come back, bytes 4000 to 8191 are zeroed. With 0 channels the whole
    // block is silence.
    const size_t wanted = frameBytes > 0 ? (size_t)len / frameBytes : 0;
    short* samples = reinterpret_cast<short*>(stream);
    const size_t got = pull(samples, wanted);
    std::memset(stream + got * frameBytes, 0, (size_t)len - got * frameBytes);
}
