// FrameCapture: the headless side of the player. Writes every frame as
// DIR/frame_NNNNNN.png in play order, shows a progress line, and decodes the
// whole soundtrack into DIR/soundtrack.wav with the player's own decoder.
#pragma once

#include <string>
#include <vector>

class FrameCapture {
public:
    FrameCapture();

    bool open(const std::string& dir, bool writeFrames);                // makes DIR; false when it cannot
    bool writeFrame(const unsigned int* pixels, int width, int height); // next numbered PNG
    // Status line; secondsLeft >= 0 adds the estimated time left.
    void progress(const char* scene, int position, int scenes, float time, float length, bool wrapped,
                  double secondsLeft = -1.0);
    void finishProgress();                                 // ends the status line
    void countSceneFrame(const char* scene, int position); // the frame just written belongs to that position
    bool writeSceneIndex() const;                          // DIR/scenes.txt: name, first frame, frames
    long getFrameCount() const;                            // frames captured so far

    // Decodes an MPEG audio file into a WAV file; false when there was no audio.
    static bool decodeSoundtrack(const char* mpegPath, const std::string& wavPath);

private:
    std::string dir;
    bool writeFrames; // false in benchmark mode
    long frameCount;
    bool progressShown;
    int lastReportedPosition; // playlist position of the last status
    struct SceneFrames {
        std::string name;
        int position;
        long first;
        long count;
    };
    std::vector<SceneFrames> scenes; // frames of each playlist position, in play order
};
