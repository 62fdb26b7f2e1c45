// DemoOptions: the player's command line.
//   demoplay [-full] [--capture DIR] [--fps N] [--max-seconds S] [--bench] [--scene NAME] [--fresh]
// Full screen follows the old rule: the first argument containing "-full"
// anywhere (so "-fullscreen" counts too). No other option contains "-full".
#pragma once

#include <string>

class DemoOptions {
public:
    enum Mode { MODE_WINDOW, MODE_CAPTURE, MODE_BENCH };

    DemoOptions();
    bool parse(int argc, char** argv);      // false on an unusable option; error() says why
    const std::string& error() const;       // message for a failed parse
    static const char* usage();             // one-paragraph usage text

    bool fullScreen;                        // first argument contains "-full"
    Mode mode;                              // window, capture or benchmark
    std::string captureDir;                 // where capture frames and sound go
    int fps;                                // capture frames per second of demo time
    double maxSeconds;                      // capture ends with an error past this much demo time
    bool help;                              // --help was given
    bool fresh;                             // --fresh: no cache is read; every one is written anew
    std::string sceneName;                  // --scene NAME: play only that scene; empty: the playlist
    bool unknownOption;                     // parse failed on a word that is none of our options

private:
    bool parseAuthoringOption(const char* arg, const char* next, int* index);  // --fresh, --scene, unknown
    std::string message;
};
