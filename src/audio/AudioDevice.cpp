// AudioDevice: queued 16-bit PCM blocks played through SDL 1.2 audio.
#include "audio/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {
// Frames per SDL callback: about 46 ms at 44.1 kHz. The player keeps a whole playback buffer
// (about 0.8 s) queued ahead, so a short callback period costs nothing in safety.
const Uint16 kCallbackFrames = 2048;
} // namespace

AudioDevice::AudioDevice()
    : initialised(false), opened(false), breakSignalled(false), rate(0), channels(0), bytesPlayed(0) {}

AudioDevice::~AudioDevice() {
    close();
}

bool AudioDevice::initialise() {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (initialised)
            return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        keepSdlError("the audio subsystem does not start");
        return false;
    }
    // SDL 1.2 reports success even when no driver could be started; the device is then
    // unusable, and the subsystem must be shut again so that a later attempt retries.
    char driver[32];
    if (SDL_AudioDriverName(driver, sizeof driver) == nullptr) {
        keepSdlError("no audio driver");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    std::lock_guard<std::mutex> guard(lock);
    initialised = true;
    return true;
}

bool AudioDevice::open(int streamRate, int streamChannels) {
    if (streamRate <= 0 || (streamChannels != 1 && streamChannels != 2)) {
        keepError("a stream of " + std::to_string(streamChannels) + " channels at " + std::to_string(streamRate) +
                  " Hz");
        return false;
    }
    if (isOpen()) {
        keepError("already open");
        return false;
    }
    if (!initialise())
        return false;

    SDL_AudioSpec wanted;
    std::memset(&wanted, 0, sizeof wanted);
    wanted.freq = streamRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = (Uint8)streamChannels;
    wanted.samples = kCallbackFrames;
    wanted.callback = &AudioDevice::fillCallback;
    wanted.userdata = this;
    // No "obtained" spec: SDL then converts rate, channels and sample format itself whenever
    // the card does not take the stream's own, and the callback always sees the stream format.
    if (SDL_OpenAudio(&wanted, nullptr) < 0) {
        keepSdlError("the audio device does not open");
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        opened = true;
        rate = streamRate;
        channels = streamChannels;
        bytesPlayed = 0;
    }
    SDL_PauseAudio(0);
    return true;
}

void AudioDevice::close() {
    bool wasOpen;
    bool wasInitialised;
    {
        std::lock_guard<std::mutex> guard(lock);
        for (AudioDeviceRequest* request : queue)
            complete(request, request->played >= request->length ? AudioDeviceRequest::STATE_DONE
                                                                 : AudioDeviceRequest::STATE_ABORTED);
        queue.clear();
        wasOpen = opened;
        wasInitialised = initialised;
        opened = false;
        initialised = false;
        rate = 0;
        channels = 0;
    }
    // Outside the lock: SDL waits for its audio thread, whose callback takes the lock.
    // SDL_CloseAudio also shuts the audio subsystem down.
    if (wasOpen)
        SDL_CloseAudio();
    else if (wasInitialised)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDevice::isInitialised() const {
    std::lock_guard<std::mutex> guard(lock);
    return initialised;
}

bool AudioDevice::isOpen() const {
    std::lock_guard<std::mutex> guard(lock);
    return opened;
}

int AudioDevice::getRate() const {
    std::lock_guard<std::mutex> guard(lock);
    return rate;
}

int AudioDevice::getChannels() const {
    std::lock_guard<std::mutex> guard(lock);
    return channels;
}

bool AudioDevice::send(AudioDeviceRequest* request) {
    std::lock_guard<std::mutex> guard(lock);
    if (request->state == AudioDeviceRequest::STATE_QUEUED)
        return false; // already playing: leave it alone
    int frameBytes = 2 * channels;
    bool playable = opened && request->data != nullptr && request->length > 0 && request->length % frameBytes == 0 &&
                    request->channels() == channels && request->frequency == rate;
    request->played = 0;
    if (!playable) {
        complete(request, AudioDeviceRequest::STATE_ABORTED);
        return false;
    }
    request->state = AudioDeviceRequest::STATE_QUEUED;
    queue.push_back(request);
    return true;
}

bool AudioDevice::wait(AudioDeviceRequest* request) {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return request->state != AudioDeviceRequest::STATE_QUEUED || breakSignalled; });
    return request->state == AudioDeviceRequest::STATE_DONE;
}

void AudioDevice::abort(AudioDeviceRequest* request) {
    std::lock_guard<std::mutex> guard(lock);
    std::deque<AudioDeviceRequest*>::iterator found = std::find(queue.begin(), queue.end(), request);
    if (found == queue.end())
        return;
    queue.erase(found);
    complete(request,
             request->played >= request->length ? AudioDeviceRequest::STATE_DONE : AudioDeviceRequest::STATE_ABORTED);
}

bool AudioDevice::isPending(const AudioDeviceRequest* request) const {
    std::lock_guard<std::mutex> guard(lock);
    return request->state == AudioDeviceRequest::STATE_QUEUED;
}

int AudioDevice::getQueuedCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return (int)queue.size();
}

void AudioDevice::signalBreak() {
    {
        std::lock_guard<std::mutex> guard(lock);
        breakSignalled = true;
    }
    changed.notify_all();
}

void AudioDevice::clearBreak() {
    std::lock_guard<std::mutex> guard(lock);
    breakSignalled = false;
}

bool AudioDevice::isBreakSignalled() const {
    std::lock_guard<std::mutex> guard(lock);
    return breakSignalled;
}

std::string AudioDevice::getError() const {
    std::lock_guard<std::mutex> guard(lock);
    return error;
}

void AudioDevice::keepError(const std::string& text) {
    std::lock_guard<std::mutex> guard(lock);
    error = text;
}

// SDL keeps its error text per thread: it is taken right after the failed call, on its thread.
void AudioDevice::keepSdlError(const char* fallback) {
    const char* text = SDL_GetError();
    keepError(text != nullptr && *text != 0 ? text : fallback);
}

long long AudioDevice::getBytesPlayed() const {
    std::lock_guard<std::mutex> guard(lock);
    return bytesPlayed;
}

void AudioDevice::fillCallback(void* device, unsigned char* stream, int len) {
    static_cast<AudioDevice*>(device)->fill(stream, len);
}

// SDL has cleared the stream to silence before the call, so whatever the queue cannot fill
// stays silent. Blocks follow each other inside one stream: consecutive blocks play without a gap.
void AudioDevice::fill(unsigned char* stream, int len) {
    std::lock_guard<std::mutex> guard(lock);
    completeDelivered();
    int copied = 0;
    for (AudioDeviceRequest* request : queue) {
        if (copied == len)
            break;
        int left = request->length - request->played;
        if (left <= 0)
            continue;
        int bytes = std::min(left, len - copied);
        std::memcpy(stream + copied, request->data + request->played, bytes);
        request->played += bytes;
        copied += bytes;
    }
    bytesPlayed += copied;
}

// A block whose last byte went into the previous stream is done only now: SDL asks for the
// next stream after it has passed the previous one to the card.
void AudioDevice::completeDelivered() {
    while (!queue.empty() && queue.front()->played >= queue.front()->length) {
        complete(queue.front(), AudioDeviceRequest::STATE_DONE);
        queue.pop_front();
    }
}

void AudioDevice::complete(AudioDeviceRequest* request, int state) {
    request->state = state;
    changed.notify_all();
}
