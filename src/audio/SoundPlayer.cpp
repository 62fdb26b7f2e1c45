// SoundPlayer: the soundtrack's thread, its start handshake and its two playback buffers.
#include "audio/SoundPlayer.h"

#include <cstdio>
#include <system_error>
#include <sys/stat.h>

namespace {

// The soundtrack must be a regular file: opening a named pipe would wait for a writer,
// and the caller waits for the open.
bool isRegularFile(const char* path) {
    struct stat info;
    return ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

SoundPlayer::SoundPlayer()
    : released(false), waiting(false), stopRequested(false), finished(false), streamOpen(false) {}

SoundPlayer::~SoundPlayer() {
    stop();
}

// ---- Caller's side -----------------------------------------------------------------------------

bool SoundPlayer::open(const char* path) {
    if (thread.joinable())
        return false;
    streamOpen = isRegularFile(path) && decoder.open(path);
    if (!streamOpen)
        std::fprintf(stderr, "cannot open the soundtrack: %s\n", path);
    return streamOpen;
}

bool SoundPlayer::start() {
    if (thread.joinable() || !streamOpen)
        return false;
    stopRequested = false;
    finished = false;
    released = false;
    waiting = false;
    play = Playback();
    requests[0] = requests[1] = AudioDeviceRequest();
    buffers[0].assign(PLAY_BUFFER_BYTES / 2, 0);
    buffers[1].assign(PLAY_BUFFER_BYTES / 2, 0);
    device.clearBreak();
    // SDL's audio subsystem starts here, on the caller's thread: SDL 1.2's init bookkeeping is not
    // thread-safe, and the caller starts SDL video on this same thread.
    if (!device.initialise()) {
        std::fprintf(stderr, "cannot open the audio device: %s\n", device.getError().c_str());
        return false;
    }
    try {
        thread = std::thread(&SoundPlayer::run, this);
    } catch (const std::system_error&) {
        device.close();
        return false;
    }
    return true;
}

// Mended: the thread used to create the mutex and the condition only after decoding two frames,
// and the wake-up was a bare signal, so a driver that got here first used objects that did not
// exist yet, or its signal was lost and the music never started. Both now exist with the player,
// and the wake-up is a flag under the mutex that the thread checks before it sleeps.
// Pinned by SoundPlayerTest.earlyReleaseIsNotLostAndTheStreamPlaysToItsEnd.
void SoundPlayer::release() {
    {
        std::lock_guard<std::mutex> guard(mutex);
        released = true;
    }
    cond.notify_all();
}

// Mended: the thread was left running at exit, still decoding into buffers and a device that the
// process was tearing down. It is now woken from any wait, joined, and the device closed, in that
// order, before the caller shuts SDL down.
// Pinned by SoundPlayerTest.stopWakesTheThreadWaitingForTheDevice.
void SoundPlayer::stop() {
    requestStop();
    if (thread.joinable())
        thread.join();
    device.close(); // the thread has closed it; this matters when start() stopped half-way
    device.clearBreak();
    decoder.close();
    streamOpen = false;
}

bool SoundPlayer::isRunning() const {
    return thread.joinable();
}

bool SoundPlayer::isWaitingForRelease() const {
    std::lock_guard<std::mutex> guard(mutex);
    return waiting;
}

bool SoundPlayer::hasFinished() const {
    return finished;
}

void SoundPlayer::requestStop() {
    stopRequested = true;
    device.signalBreak();
    // Taking the mutex orders the flag before the waiter's next look at its predicate: either it
    // sees the flag, or it is already asleep and gets the notification.
    { std::lock_guard<std::mutex> guard(mutex); }
    cond.notify_all();
}

// ---- The player's thread -----------------------------------------------------------------------

void SoundPlayer::run() {
    bool more = true;
    for (int i = 0; i < PREROLL_GRANULES && more; i++)
        more = pullGranule();
    waitForRelease();
    while (more && !stopRequested)
        more = pullGranule();
    playOut();
    device.close(); // aborts whatever a stop left queued
    finished = true;
}

void SoundPlayer::waitForRelease() {
    std::unique_lock<std::mutex> guard(mutex);
    waiting = true;
    cond.wait(guard, [this] { return released || stopRequested; });
    waiting = false;
}

bool SoundPlayer::pullGranule() {
    // Before the format is known there is room for a stereo granule: the buffer is empty.
    const int granuleBytes = MpegDecoder::GRANULE_SAMPLES * (play.channels != 0 ? frameBytes() : 4);
    if (play.fill + granuleBytes > PLAY_BUFFER_BYTES)
        return false; // cannot happen: a buffer is queued as soon as the next granule would not fit
    short* at = buffers[play.current].data() + play.fill / 2;
    size_t got = decoder.readPcm(at, MpegDecoder::GRANULE_SAMPLES);
    if (got == 0 || !openOutput())
        return false;
    play.fill += (int)got * frameBytes();
    play.granuleCount++;
    if (play.fill + MpegDecoder::GRANULE_SAMPLES * frameBytes() > PLAY_BUFFER_BYTES && !queueBuffer())
        return false;
    return got == MpegDecoder::GRANULE_SAMPLES;
}

// The device takes the stream's format, known with its first granule: the decoder converts
// later frames with another channel count to it.
bool SoundPlayer::openOutput() {
    if (play.channels != 0)
        return true;
    if (!device.open(decoder.getSampleRate(), decoder.getChannels())) {
        std::fprintf(stderr, "cannot open the audio device: %s\n", device.getError().c_str());
        return false;
    }
    play.rate = decoder.getSampleRate();
    play.channels = decoder.getChannels();
    return true;
}

int SoundPlayer::frameBytes() const {
    return 2 * play.channels;
}

// Sends the buffer being filled, behind the one sent before, then waits until that one has
// played, so that its buffer can be filled next: the decoder runs at most one buffer ahead.
bool SoundPlayer::queueBuffer() {
    AudioDeviceRequest& request = requests[play.current];
    request.data = reinterpret_cast<unsigned char*>(buffers[play.current].data());
    request.length = play.fill;
    request.type = play.channels == 2 ? AudioDeviceRequest::TYPE_STEREO16 : AudioDeviceRequest::TYPE_MONO16;
    request.frequency = play.rate;
    device.send(&request);
    play.queuedBuffers++;
    bool played = true;
    if (play.previous != nullptr) {
        played = device.wait(play.previous);
        // Mended: after a break the previous buffer, still queued, was filled again while the
        // device read it. The device now lets go of it first.
        if (!played)
            device.abort(play.previous);
    }
    play.previous = &request;
    play.current = 1 - play.current;
    play.fill = 0;
    return played;
}

// Mended: at the natural end of the stream the queued buffer was aborted and the partly filled
// one dropped, losing up to two buffers (about 1.7 s) of the end of the music. Both now play out;
// a stop request still cuts them off at once (the waits wake on the break).
// Pinned by SoundPlayerTest.diskDriverReceivesWholeOutput*.
void SoundPlayer::playOut() {
    if (stopRequested || play.channels == 0)
        return;
    if (play.fill > 0 && !queueBuffer())
        return;
    if (play.previous != nullptr)
        device.wait(play.previous);
}

// ---- What the thread did -----------------------------------------------------------------------

AudioDevice& SoundPlayer::getDevice() {
    return device;
}

int SoundPlayer::getRate() const {
    return play.rate;
}

int SoundPlayer::getChannels() const {
    return play.channels;
}

int SoundPlayer::getQueuedBuffers() const {
    return play.queuedBuffers;
}

int SoundPlayer::getGranuleCount() const {
    return play.granuleCount;
}

int SoundPlayer::getFramesDecoded() const {
    return decoder.getFramesDecoded();
}

const AudioDeviceRequest& SoundPlayer::getRequest(int buf) const {
    return requests[buf & 1];
}

const unsigned char* SoundPlayer::getBuffer(int buf) const {
    return reinterpret_cast<const unsigned char*>(buffers[buf & 1].data());
}
