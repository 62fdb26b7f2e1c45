// SoundPlayer: the soundtrack thread, its double-buffered output and the start handshake.
#include "audio/SoundPlayer.h"

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <sys/stat.h>

#include "audio/MpegDecoder.h"
#include "audio/MpegGlobals.h"

const char* const SoundPlayer::SOUNDTRACK_PATH = "data/MP3/kaleidon.mp3";

namespace {

// The soundtrack must be a regular file that opens: opening a named pipe would
// wait for a writer, and the main thread waits for this thread to start.
bool isRegularFile(const char* path) {
    struct stat info;
    if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    FILE* probe = std::fopen(path, "rb");
    if (probe == nullptr)
        return false;
    std::fclose(probe);
    return true;
}

// Converts one granule to the output channel count, which is fixed when the device opens.
// Mended: granules kept their own size, so a stream switching between mono and stereo frames
// could leave less than a granule of room and the next granule was written past the buffer.
// Every granule now has the same size and a buffer holds a whole number of them; stereo is
// mixed down to mono as the mean of the two channels, mono is copied to both sides.
// Pinned by SoundPlayerTest.mixedMonoAndStereoFramesKeepTheFirstFramesFormat.
void convertGranule(const short* in, int inChannels, short* out, int outChannels) {
    const int samples = SoundPlayer::GRANULE_SAMPLES;
    if (inChannels == outChannels) {
        std::memcpy(out, in, sizeof(short) * samples * outChannels);
    } else if (inChannels == 1) {
        for (int i = 0; i < samples; i++) {
            out[2 * i] = in[i];
            out[2 * i + 1] = in[i];
        }
    } else {
        for (int i = 0; i < samples; i++)
            out[i] = (short)(((int)in[2 * i] + (int)in[2 * i + 1]) / 2);
    }
}

} // namespace

SoundPlayer& SoundPlayer::getInstance() {
    static SoundPlayer instance;
    return instance;
}

SoundPlayer::SoundPlayer()
    : Buffer(0), BufferPointer(nullptr), BufferFill(0), PlayCnt(0), PlayFreq(0), PlayChannels(0), AHIDevice(nullptr),
      AHIReq(nullptr), AHIReq2(nullptr), link(nullptr), Signals(0), quit(0), output(1), out_file(nullptr), noout(1),
      filesize(0), filespec(0), released(false), waiting(false), stopRequested(false), finished(false),
      inputOpen(false), outputFailed(false), deviceStartedByCaller(false), granuleCount(0) {
    PlayBuffer[0] = PlayBuffer[1] = nullptr;
    AHIReqs[0] = AHIReqs[1] = nullptr;
    // The thread uses the decoder until it is joined: construct the decoder first so that it is
    // destroyed after this player at exit.
    MpegDecoder::getInstance();
}

SoundPlayer::~SoundPlayer() {
    // A safety net for a driver that ends without stop(): a joinable thread must never be destroyed.
    if (thread.joinable()) {
        requestStop();
        thread.join();
    }
}

// ---- Driver side -------------------------------------------------------------------------------

bool SoundPlayer::start(const char* path) {
    if (thread.joinable())
        return false;
    soundtrackPath = path != nullptr ? path : SOUNDTRACK_PATH;
    quit2 = false;
    snd_eof = false;
    stopRequested = false;
    finished = false;
    device.clearBreak();
    {
        std::lock_guard<std::mutex> guard(mutex);
        released = false;
        waiting = false;
    }
    // SDL's audio subsystem starts here, on the caller's thread: SDL 1.2's init bookkeeping is not
    // thread-safe, and the driver starts SDL video later on this same thread. Without a driver the
    // thread reports the missing device itself.
    device.initialise();
    deviceStartedByCaller = true;
    try {
        thread = std::thread(&SoundPlayer::interruptDecodeMPEGLoop);
    } catch (const std::system_error&) {
        deviceStartedByCaller = false;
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
    // The thread has closed the device in main2Exit; this only matters when it never got that far.
    closeDevice();
    deviceStartedByCaller = false;
    stopRequested = false;
    device.clearBreak();
    std::lock_guard<std::mutex> guard(mutex);
    released = false;
}

bool SoundPlayer::isRunning() const {
    return thread.joinable();
}

bool SoundPlayer::hasFinished() const {
    return finished;
}

bool SoundPlayer::isWaitingForRelease() const {
    std::lock_guard<std::mutex> guard(mutex);
    return waiting;
}

void SoundPlayer::requestStop() {
    stopRequested = true;
    quit2 = true;
    snd_eof = true;
    device.signalBreak();
    // Taking the mutex orders the flags above before the waiter's next look at its predicate:
    // either it sees quit2 set, or it is already asleep and gets the notification.
    { std::lock_guard<std::mutex> guard(mutex); }
    cond.notify_all();
}

// ---- Thread ------------------------------------------------------------------------------------

void SoundPlayer::interruptDecodeMPEGLoop() {
    SoundPlayer& player = getInstance();
    std::string path = player.soundtrackPath;
    char* argv[2] = {nullptr, &path[0]};
    // Mended: after a failed start the thread went on to read a file that was never opened.
    // Pinned by SoundPlayerTest.noAudioDeviceIsReportedAndNothingIsRead.
    if (player.main2(2, argv) != MAIN2_OK)
        snd_eof = true;
    player.decodeNextFrame(); // the second frame, before the wait
    player.waitForRelease();
    player.decodeUntilStopped();
    player.playExit();
    player.main2Exit();
    player.finished = true;
}

void SoundPlayer::waitForRelease() {
    std::unique_lock<std::mutex> guard(mutex);
    waiting = true;
    cond.wait(guard, [this] { return released || quit2; });
    waiting = false;
}

void SoundPlayer::decodeUntilStopped() {
    while (!quit2) {
        if (decodeNextFrame() == -1) {
            quit2 = true;
            break;
        }
    }
}

int SoundPlayer::decodeNextFrame() {
    if (!inputOpen || snd_eof)
        return -1;
    return MpegDecoder::getInstance().decodeMPEGLoop();
}

// ---- Player core -------------------------------------------------------------------------------

int SoundPlayer::main2(int argc, char** argv) {
    const char* argument = (argc >= 2 && argv != nullptr) ? argv[1] : nullptr;
    if (argument != nullptr)
        std::printf("%s\n", argument);

    output = 1;
    filespec = 0;
    infile.clear();
    quit = 0;
    Signals = 0;
    filesize = 0;
    granuleCount = 0;
    outputFailed = false;
    if (argument != nullptr) {
        if (std::strstr(argument, "-quiet") != nullptr) {
            output = 0;
        } else if (std::strcmp(argument, "-program") != 0) {
            infile = argument; // program files are not supported: "-program" plays nothing
            filespec = 1;
        }
    }

    if (!openDevice()) {
        std::fprintf(stderr, "\nError: Can't open AHI V4\n\n");
        return MAIN2_NO_DEVICE;
    }
    AHIReqs[0] = AHIReq;
    AHIReqs[1] = AHIReq2;
    link = nullptr;
    PlayBuffer[0] = (unsigned char*)std::calloc(1, PLAY_BUFFER_BYTES);
    PlayBuffer[1] = (unsigned char*)std::calloc(1, PLAY_BUFFER_BYTES);
    if (PlayBuffer[0] == nullptr || PlayBuffer[1] == nullptr) {
        std::free(PlayBuffer[0]);
        std::free(PlayBuffer[1]);
        PlayBuffer[0] = PlayBuffer[1] = nullptr;
        std::fprintf(stderr, "\nError: Out of memory for playback buffers\n\n");
        return MAIN2_NO_MEMORY;
    }

    MpegDecoder& decoder = MpegDecoder::getInstance();
    decoder.setOutput(output);
    decoder.setSink(&SoundPlayer::granuleSink, this);

    Buffer = 0;
    BufferPointer = PlayBuffer[0];
    BufferFill = 0;
    PlayCnt = 0;
    PlayFreq = 0;
    PlayChannels = 0;

    if (filespec) {
        if (isRegularFile(infile.c_str())) {
            play(infile.c_str(), nullptr);
        } else {
            std::printf("Could not open file %s!\n", infile.c_str());
        }
    }
    if (!inputOpen)
        snd_eof = true; // nothing to play: the thread reads no file
    return outputFailed ? MAIN2_NO_DEVICE : MAIN2_OK;
}

void SoundPlayer::play(const char* inPath, const char* outPath) {
    MpegDecoder& decoder = MpegDecoder::getInstance();
    if (!decoder.openFile(inPath)) {
        std::fprintf(stderr, "Could not open file: %s\n", inPath);
        return;
    }
    inputOpen = true;
    filesize = decoder.getFileSize();
    if (outPath != nullptr) {
        out_file = std::strcmp(outPath, "-") == 0 ? stdout : std::fopen(outPath, "wb");
        if (out_file == nullptr)
            std::fprintf(stderr, "Could not write to file: %s\n", outPath);
        else
            noout = 0;
    }
    int rate = decoder.decodeMPEG();
    if (rate > 0 && PlayFreq == 0)
        PlayFreq = rate;
}

void SoundPlayer::granuleSink(const short* samples, int nch, void* player) {
    static_cast<SoundPlayer*>(player)->printout(samples, nch);
}

int SoundPlayer::printout(const short* samples, int nch) {
    if (quit || PlayBuffer[0] == nullptr || PlayBuffer[1] == nullptr)
        return 0;
    if (nch != 1 && nch != 2)
        return 0;
    if (!openOutput(nch))
        return 0;

    short granule[2 * GRANULE_SAMPLES];
    convertGranule(samples, nch, granule, PlayChannels);
    const int bytes = GRANULE_SAMPLES * 2 * PlayChannels;
    std::memcpy(BufferPointer, granule, bytes);
    if (!noout)
        std::fwrite(granule, 1, bytes, out_file);
    BufferPointer += bytes;
    BufferFill += bytes;
    granuleCount++;
    if (BufferFill + bytes <= PLAY_BUFFER_BYTES)
        return 0;
    queuePlayBuffer(BufferFill);
    return 0;
}

// The output format is taken from the first granule: its channel count and the rate of its frame.
bool SoundPlayer::openOutput(int nch) {
    if (AHIDevice == nullptr || outputFailed)
        return false;
    if (PlayChannels != 0)
        return true;
    if (PlayFreq == 0)
        PlayFreq = MpegDecoder::getInstance().getSampleRate();
    int channels = nch == 1 ? 1 : 2;
    if (!AHIDevice->open(PlayFreq, channels)) {
        std::fprintf(stderr, "\nError: Can't open AHI V4\n\n");
        outputFailed = true;
        snd_eof = true; // nothing can be heard: stop decoding
        return false;
    }
    PlayChannels = channels;
    return true;
}

// Sends the buffer being filled, linked behind the one sent before, then waits until that one has
// played, so that its buffer can be filled next: the decoder runs at most one buffer ahead.
void SoundPlayer::queuePlayBuffer(int length) {
    AudioDeviceRequest* request = AHIReqs[Buffer];
    request->command = AudioDeviceRequest::CMD_WRITE;
    request->flags = 0;
    request->data = PlayBuffer[Buffer];
    request->length = length;
    request->offset = 0;
    request->type = PlayChannels == 2 ? AudioDeviceRequest::TYPE_STEREO16 : AudioDeviceRequest::TYPE_MONO16;
    request->frequency = PlayFreq;
    request->volume = 0x10000;
    request->position = 0x8000;
    request->link = link;
    AHIDevice->send(request);
    PlayCnt++;

    Signals = 0;
    if (link != nullptr) {
        Signals = AHIDevice->wait(link) ? SIGNAL_REQUEST : SIGNAL_BREAK;
        // Mended: after a break the previous buffer, still queued, was filled again while the
        // device read it. The device now lets go of it first.
        if (Signals & SIGNAL_BREAK)
            AHIDevice->abort(link);
    }
    link = request;
    Buffer = 1 - Buffer;
    BufferPointer = PlayBuffer[Buffer];
    BufferFill = 0;
    if (Signals & SIGNAL_BREAK) {
        snd_eof = true;
        quit = 1;
    }
}

// Mended: at the natural end of the stream the queued buffer was aborted and the partly filled
// one dropped, losing up to two buffers (about 1.7 s) of the end of the music. Both now play out;
// a stop request still cuts them off at once (the waits wake on the break).
// Pinned by SoundPlayerTest.diskDriverReceivesWholeOutput*.
void SoundPlayer::playOut() {
    if (quit || stopRequested || AHIDevice == nullptr || PlayChannels == 0)
        return;
    if (BufferFill > 0)
        queuePlayBuffer(BufferFill);
    if (!quit && link != nullptr)
        AHIDevice->wait(link);
}

void SoundPlayer::playExit() {
    MpegDecoder::getInstance().closeInput();
    inputOpen = false;
    if (out_file != nullptr && out_file != stdout)
        std::fclose(out_file);
    out_file = nullptr;
    noout = 1;
    if (output)
        std::printf("\n");
}

void SoundPlayer::main2Exit() {
    snd_eof = false;
    playOut();
    if (AHIDevice != nullptr) {
        if (PlayCnt >= 1 && link != nullptr) {
            AHIDevice->abort(link);
            AHIDevice->wait(link);
        }
        if (PlayCnt >= 2) {
            AudioDeviceRequest* before = link == AHIReqs[0] ? AHIReqs[1] : AHIReqs[0];
            AHIDevice->abort(before);
            AHIDevice->wait(before);
        }
    }
    // Mended: the buffers were freed while the device could still hold them; now the
    // device is closed first, so nothing reads them afterwards.
    closeDevice();
    std::free(PlayBuffer[0]);
    std::free(PlayBuffer[1]);
    PlayBuffer[0] = PlayBuffer[1] = nullptr;
    BufferPointer = nullptr;
    BufferFill = 0;
    MpegDecoder::getInstance().setSink(nullptr, nullptr);
}

bool SoundPlayer::openDevice() {
    // After start() the caller's thread has already tried SDL; do not touch SDL's init again here.
    bool available = deviceStartedByCaller ? device.isInitialised() : device.initialise();
    deviceStartedByCaller = false;
    if (!available) {
        closeDevice();
        return false;
    }
    delete AHIReq;
    delete AHIReq2;
    AHIDevice = &device;
    AHIReq = new AudioDeviceRequest();
    AHIReq2 = new AudioDeviceRequest(*AHIReq);
    return true;
}

void SoundPlayer::closeDevice() {
    device.close();
    delete AHIReq;
    delete AHIReq2;
    AHIReq = AHIReq2 = nullptr;
    AHIReqs[0] = AHIReqs[1] = nullptr;
    link = nullptr;
    AHIDevice = nullptr;
}

AudioDevice& SoundPlayer::getDevice() {
    return device;
}

int SoundPlayer::getGranuleCount() const {
    return granuleCount;
}
