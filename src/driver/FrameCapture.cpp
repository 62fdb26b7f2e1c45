#include "driver/FrameCapture.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "audio/MpegDecoder.h"
#include "audio/WavWriter.h"
#include "driver/PngWriter.h"

namespace {

// Granule sink: the WAV's channel count is fixed by the first granule; later
// granules with another count are mixed down or duplicated to fit.
struct WavSink {
    WavWriter wav;
    int sampleRate = 0;
    std::string path;
    bool failed = false;
};

void writeGranule(const short* samples, int nch, void* user)
{
    WavSink* sink = static_cast<WavSink*>(user);
    if (sink->failed)
        return;
    if (!sink->wav.isOpen()) {
        int rate = MpegDecoder::getInstance().getSampleRate();
        if (!sink->wav.open(sink->path.c_str(), rate, nch)) {
            sink->failed = true;
            return;
        }
    }
    const int frames = 576;
    int channels = sink->wav.getChannels();
    if (nch == channels) {
        sink->wav.write(samples, frames);
        return;
    }
    short converted[2 * 576];
    for (int i = 0; i < frames; i++) {
        if (channels == 1) {
            converted[i] = (short)(((int)samples[2 * i] + (int)samples[2 * i + 1]) / 2);
        } else {
            converted[2 * i] = samples[i];
            converted[2 * i + 1] = samples[i];
        }
    }
    sink->wav.write(converted, frames);
}

}  // namespace

FrameCapture::FrameCapture() : writeFrames(true), frameCount(0), progressShown(false), lastReportedPosition(-1) {}

bool FrameCapture::open(const std::string& folder, bool frames)
{
    dir = folder;
    writeFrames = frames;
    frameCount = 0;
    if (!writeFrames)
        return true;
    if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)
        return false;
    struct stat info;
    return ::stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FrameCapture::writeFrame(const unsigned int* pixels, int width, int height)
{
    long number = frameCount++;
    if (!writeFrames)
        return true;
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06ld.png", number);
    return PngWriter::write((dir + name).c_str(), pixels, width, height);
}

void FrameCapture::progress(const char* scene, int position, int scenes, float time, float length, bool wrapped)
{
    float percent = wrapped ? 100.0f : (length > 1.0f ? 100.0f * time / (length - 1.0f) : 0.0f);
    if (percent > 100.0f)
        percent = 100.0f;
    // On a terminal the line is redrawn in place; in a log one line per scene is enough.
    if (isatty(fileno(stderr))) {
        std::fprintf(stderr, "\rscene %d/%d %-20s frame %6ld  %5.1f%% ", position + 1, scenes,
                     scene != nullptr ? scene : "", frameCount, percent);
        progressShown = true;
    } else if (position != lastReportedPosition) {
        std::fprintf(stderr, "scene %d/%d %s from frame %ld\n", position + 1, scenes, scene != nullptr ? scene : "",
                     frameCount - 1);
    }
    lastReportedPosition = position;
}

void FrameCapture::finishProgress()
{
    if (progressShown)
        std::fprintf(stderr, "\n");
    progressShown = false;
}

void FrameCapture::countSceneFrame(const char* scene, int position)
{
    if (scenes.empty() || scenes.back().position != position)
        scenes.push_back(SceneFrames{scene != nullptr ? scene : "", position, frameCount - 1, 0});
    scenes.back().count++;
}

bool FrameCapture::writeSceneIndex() const
{
    if (!writeFrames)
        return true;
    FILE* f = std::fopen((dir + "/scenes.txt").c_str(), "w");
    if (f == nullptr)
        return false;
    for (const SceneFrames& s : scenes)
        std::fprintf(f, "%s %ld %ld\n", s.name.c_str(), s.first, s.count);
    return std::fclose(f) == 0;
}

long FrameCapture::getFrameCount() const
{
    return frameCount;
}

const std::string& FrameCapture::getDir() const
{
    return dir;
}

bool FrameCapture::decodeSoundtrack(const char* mpegPath, const std::string& wavPath)
{
    MpegDecoder& decoder = MpegDecoder::getInstance();
    if (!decoder.openFile(mpegPath))
        return false;
    WavSink sink;
    sink.path = wavPath;
    decoder.setSink(writeGranule, &sink);
    if (decoder.decodeMPEG() > 0) {
        while (decoder.decodeMPEGLoop() == 0) {
        }
    }
    decoder.setSink(nullptr, nullptr);
    decoder.closeInput();
    bool wrote = sink.wav.isOpen() && sink.wav.getFrames() > 0;
    return sink.wav.close() && wrote && !sink.failed;
}
