// DemoOptions: the player's command line.
//   demoplay [-full] [--capture DIR] [--fps N] [--max-seconds S] [--bench]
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

private:
    std::string message;
};
