// VideoEncoder: frames piped to Debian's ffmpeg as raw RGB on its standard input, with a WAV soundtrack as
// a second input, giving H.264 (yuv420p) video and AAC audio in one pass. ffmpeg writes to a partial file
// beside the output that is renamed only when ffmpeg succeeds, so a failed encode leaves no file behind;
// ffmpeg's messages go to a log whose last lines are shown on failure.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class VideoEncoder {
public:
    VideoEncoder();
    ~VideoEncoder(); // abandon() when still running

    static bool findProgram(const char* name); // an executable of that name in PATH
    // Starts ffmpeg for width x height frames at fps; the sound of wavPath (empty: none) is cut or padded
    // with silence to the video's length. False, with error() set, when ffmpeg cannot be started.
    bool start(const std::string& outPath, int width, int height, int fps, const std::string& wavPath);
    bool writeFrame(const unsigned int* pixels); // one 0x00RRGGBB frame; false once ffmpeg has gone
    bool finish();                               // input closed, ffmpeg waited for; output in place when true
    void finishAfterFailure();                   // as finish, but nothing kept; error() tells how ffmpeg ended
    void abandon();                              // ffmpeg stopped, partial output removed
    const std::string& error() const;            // why start or finish failed, with ffmpeg's last lines

private:
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    bool waitForExit(int* status);                           // input closed, ffmpeg waited for; false when it was lost
    std::string describeExit(bool exited, int status) const; // how ffmpeg ended, with its last lines
    std::string ffmpegLastLines(int count) const;            // tail of the log
    void removeFiles();                                      // partial output and log

    pid_t child; // ffmpeg, or -1
    int input;   // write end of ffmpeg's standard input, or -1
    int width, height;
    std::string outPath, partialPath, logPath;
    std::vector<unsigned char> row; // one frame as RGB bytes
    std::string message;
};
