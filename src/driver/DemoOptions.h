// DemoOptions: the player's command line.
//   demoplay [-full] [--capture DIR | --video FILE | --bench] [--fps N] [--max-seconds S]
//            [--scale N] [--max-fps N] [--size WxH] [--threads N] [--scene NAME] [--fresh] [--data DIR]
// Full screen follows the old rule: the first argument containing "-full"
// anywhere (so "-fullscreen" counts too). No other option contains "-full".
#pragma once

#include <string>

class DemoOptions {
public:
    enum Mode { MODE_WINDOW, MODE_CAPTURE, MODE_BENCH, MODE_VIDEO };
    enum { DEFAULT_WIDTH = 640, DEFAULT_HEIGHT = 480, MAX_THREADS = 8 };

    // What a command line turned out to be; error() says why it is not OK.
    enum class Parsed {
        OK,
        USAGE,          // an option without its value
        UNKNOWN_OPTION, // a word starting with '-' that is none of ours
        REFUSED_VALUE   // a screen or output value out of range, or a video name of another kind
    };

    DemoOptions();
    Parsed parse(int argc, char** argv);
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
    std::string dataDir;    // --data DIR: the demo's data folder (default "data")
    // Screen and output options (one place, parseScreenOption)
    int scale;             // window scale; 0 = the largest that fits the screen
    int maxFps;            // window frame-rate cap; 0 = none
    int width, height;     // rendering size (default 640 x 480)
    int threads;           // rendering threads; 0 = the machine's cores, at most MAX_THREADS
    std::string videoPath; // --video output file

private:
    enum class OptionRead { NOT_OURS, TAKEN, REFUSED }; // a screen or output option takes its value with it

    Parsed parseAuthoringOption(const char* arg, const char* next, int* index); // --fresh, --scene, --data, unknown
    OptionRead parseScreenOption(const char* arg, const char* next); // one screen or output option at argv[i]
    std::string message;
};
