#include "driver/DemoOptions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool readNumber(const char* text, double low, double high, double* value)
{
    if (text == nullptr || *text == 0)
        return false;
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (end == nullptr || *end != 0 || !std::isfinite(v) || v < low || v > high)
        return false;
    *value = v;
    return true;
}

}  // namespace

DemoOptions::DemoOptions()
    : fullScreen(false), mode(MODE_WINDOW), captureDir("capture"), fps(60), maxSeconds(600.0), help(false),
      fresh(false), unknownOption(false)
{
}

const std::string& DemoOptions::error() const
{
    return message;
}

const char* DemoOptions::usage()
{
    return "usage: demoplay [-full] [--capture DIR] [--fps N] [--max-seconds S] [--bench] [--scene NAME] [--fresh]\n"
           "  -full            play full screen (any first argument containing -full)\n"
           "  --capture DIR    render without a window: DIR/frame_000000.png ... and DIR/soundtrack.wav\n"
           "  --fps N          capture frame rate (default 60)\n"
           "  --max-seconds S  end a capture that runs past S seconds of demo time (default 600)\n"
           "  --bench          time every scene without a window or PNG writing\n"
           "  --scene NAME     play only that scene of data/scene.txt: looped without sound in a window\n"
           "                   (Escape ends it), once in a capture or benchmark\n"
           "  --fresh          ignore the caches (.ch, .vertbin, .bin) for this run and write them anew\n"
           "  --help           this text\n";
}

bool DemoOptions::parse(int argc, char** argv)
{
    if (argc > 1 && argv[1] != nullptr && std::strstr(argv[1], "-full") != nullptr)
        fullScreen = true;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        double value = 0.0;
        if (std::strcmp(arg, "--capture") == 0) {
            if (next == nullptr || *next == 0) {
                message = "--capture needs a folder";
                return false;
            }
            mode = MODE_CAPTURE;
            captureDir = next;
            i++;
        } else if (std::strcmp(arg, "--fps") == 0) {
            if (!readNumber(next, 1.0, 1000.0, &value) || value != std::floor(value)) {
                message = "--fps needs a whole number from 1 to 1000";
                return false;
            }
            fps = (int)value;
            i++;
        } else if (std::strcmp(arg, "--max-seconds") == 0) {
            if (!readNumber(next, 0.001, 1e7, &value)) {
                message = "--max-seconds needs a positive number";
                return false;
            }
            maxSeconds = value;
            i++;
        } else if (std::strcmp(arg, "--bench") == 0) {
            mode = MODE_BENCH;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            help = true;
        } else if (!parseAuthoringOption(arg, next, &i)) {
            return false;
        }
    }
    return true;
}

// The options an author reaches for while iterating on a demo, and the refusal
// of unknown options: a word starting with '-' that names none of ours is a
// mistake (such as --width 1280) unless it holds "-full", the old full-screen
// rule. Other words are ignored, as the player always did.
bool DemoOptions::parseAuthoringOption(const char* arg, const char* next, int* index)
{
    if (std::strcmp(arg, "--fresh") == 0) {
        fresh = true;
    } else if (std::strcmp(arg, "--scene") == 0) {
        if (next == nullptr || *next == 0) {
            message = "--scene needs a scene name from data/scene.txt";
            return false;
        }
        sceneName = next;
        (*index)++;
    } else if (arg[0] == '-' && std::strstr(arg, "-full") == nullptr) {
        message = std::string("unknown option ") + arg;
        unknownOption = true;
        return false;
    }
    return true;
}
