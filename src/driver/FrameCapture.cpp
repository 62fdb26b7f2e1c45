// FrameCapture: every frame written as a PNG in play order, with the soundtrack decoded to a WAV file.
#include "driver/FrameCapture.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "audio/MpegFileDecoder.h"
#include "driver/PngWriter.h"

FrameCapture::FrameCapture() : writeFrames(true), frameCount(0), progressShown(false), lastReportedPosition(-1) {}

// A false frames flag only resets the counter and creates no folder. An existing path passes mkdir
// through EEXIST, so stat then confirms it is a directory and not a plain file.
bool FrameCapture::open(const std::string& folder, bool frames) {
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

bool FrameCapture::writeFrame(const unsigned int* pixels, int width, int height) {
    // The number is taken before the frames check, so a benchmark still counts frames; the first
    // PNG is frame_000000.png.
    long number = frameCount++;
    if (!writeFrames)
        return true;
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06ld.png", number);
    return PngWriter::write((dir + name).c_str(), pixels, width, height);
}

void FrameCapture::progress(const char* scene, int position, int scenes, float time, float length, bool wrapped,
                            double secondsLeft) {
    // The last frame's time is length - 1, so time 49 of length 100 gives 49.5%; a wrapped scene
    // shows 100%.
    float percent = wrapped ? 100.0f : (length > 1.0f ? 100.0f * time / (length - 1.0f) : 0.0f);
    if (percent > 100.0f)
        percent = 100.0f;
    // On a terminal the line is redrawn in place; in a log one line per scene is enough.
    if (isatty(fileno(stderr))) {
        // The leading carriage return redraws the line in place; progressShown lets finishProgress
        // end it with a newline.
        std::fprintf(stderr, "\rscene %d/%d %-20s frame %6ld  %5.1f%% ", position + 1, scenes,
                     scene != nullptr ? scene : "", frameCount, percent);
        if (secondsLeft >= 0.0)
            std::fprintf(stderr, " %4.0f s left ", secondsLeft);
        progressShown = true;
    } else if (position != lastReportedPosition) {
        // frameCount - 1 is the frame just written, so this assumes progress follows writeFrame.
        std::fprintf(stderr, "scene %d/%d %s from frame %ld\n", position + 1, scenes, scene != nullptr ? scene : "",
                     frameCount - 1);
    }
    lastReportedPosition = position;
}

void FrameCapture::finishProgress() {
    if (progressShown)
        std::fprintf(stderr, "\n");
    progressShown = false;
}

void FrameCapture::countSceneFrame(const char* scene, int position) {
    // A new record starts whenever the position differs from the last one, so a position played
    // twice in a row of calls is counted once.
    if (scenes.empty() || scenes.back().position != position)
        scenes.push_back(SceneFrames{scene != nullptr ? scene : "", position, frameCount - 1, 0});
    scenes.back().count++;
}

bool FrameCapture::writeSceneIndex() const {
    if (!writeFrames)
        return true;
    FILE* f = std::fopen((dir + "/scenes.txt").c_str(), "w");
    if (f == nullptr)
        return false;
    for (const SceneFrames& s : scenes)
        std::fprintf(f, "%s %ld %ld\n", s.name.c_str(), s.first, s.count);
    // fclose flushes buffered writes, so its result also catches write errors.
    return std::fclose(f) == 0;
}

long FrameCapture::getFrameCount() const {
    return frameCount;
}

bool FrameCapture::decodeSoundtrack(const char* mpegPath, const std::string& wavPath) {
    struct stat info;
    // Only a regular file is handed to the decoder.
    if (::stat(mpegPath, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return MpegFileDecoder::decodeToFile(mpegPath, wavPath.c_str(), false);
}
