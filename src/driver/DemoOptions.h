// DemoOptions: the player's command line.
//   demoplay [-full] [--capture DIR | --video FILE | --bench] [--fps N] [--max-seconds S]
//            [--scale N] [--max-fps N] [--size WxH] [--threads N] [--scene NAME] [--fresh] [--hold-frame N]
// Full screen follows the old rule: the first argument containing "-full"
// anywhere (so "-fullscreen" counts too). No other option contains "-full".
#pragma once

#include <string>

class DemoOptions {
public:
    enum Mode { MODE_WINDOW, MODE_CAPTURE, MODE_BENCH, MODE_VIDEO };
    enum { DEFAULT_WIDTH = 640, DEFAULT_HEIGHT = 480, MAX_THREADS = 8 };

    DemoOptions();
    bool parse(int argc, char** argv);                                // false on an unusable option; error() says why
    const std::string& error() const;                                 // message for a failed parse
    static const char* usage();                                       // one-paragraph usage text
    static bool parseSize(const char* text, int* width, int* height); // "WxH", 4:3, 320x240 ... 3840x2880
    static bool hasVideoExtension(const std::string& path);           // ends in .mp4, .mkv or .mov

    bool fullScreen;        // first argument contains "-full"
    Mode mode;              // window, capture or benchmark
    std::string captureDir; // where capture frames and sound go
    int fps;                // capture frames per second of demo time
    double maxSeconds;      // capture ends with an error past this much demo time
    bool help;              // --help was given
    bool fresh;             // --fresh: no cache is read; every one is written anew
    std::string sceneName;  // --scene NAME: play only that scene; empty: the playlist
    bool unknownOption;     // parse failed on a word that is none of our options
    // Screen and output options (one place, parseScreenOption)
    int scale;             // window scale; 0 = the largest that fits the screen
    int maxFps;            // window frame-rate cap; 0 = none
    int width, height;     // rendering size (default 640 x 480)
    int threads;           // rendering threads; 0 = the machine's cores, at most MAX_THREADS
    long holdFrame;        // window: the capture's fixed step, stopping on this frame; -1 = play in real time
    std::string videoPath; // --video output file
    bool valueRefused;     // the failed parse refused a screen or output value (exit status 1)

private:
    bool parseAuthoringOption(const char* arg, const char* next, int* index); // --fresh, --scene, unknown
    // Reads one screen or output option at argv[i]: the arguments it used (0 = not one of them), -1 on error.
    int parseScreenOption(const char* arg, const char* next);
    std::string message;
};
