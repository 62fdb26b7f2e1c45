// DemoOptions: the player's command line parsed, checked and explained.
#include "driver/DemoOptions.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Succeeds only when strtod consumes the whole text and the result is finite and within low to
// high inclusive. For example, "12" and "1e3" pass, while "12fps", "" and a null pointer fail. On
// failure *value is left untouched.
bool readNumber(const char* text, double low, double high, double* value) {
    if (text == nullptr || *text == 0)
        return false;
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (end == nullptr || *end != 0 || !std::isfinite(v) || v < low || v > high)
        return false;
    *value = v;
    return true;
}

} // namespace

// Defaults for a plain window run: 640x480 at 60 fps with a 600 second capture limit. A scale of 0
// means the largest that fits, threads of 0 means the machine's default count, and a holdFrame of
// -1 means no frame is held.
DemoOptions::DemoOptions()
    : fullScreen(false), mode(MODE_WINDOW), captureDir("capture"), fps(60), maxSeconds(600.0), help(false),
      fresh(false), dataDir("data"), scale(0), maxFps(60), width(DEFAULT_WIDTH), height(DEFAULT_HEIGHT), threads(0),
      holdFrame(-1) {}

const std::string& DemoOptions::error() const {
    return message;
}

const char* DemoOptions::usage() {
    return "usage: demoplay [-full] [--capture DIR | --video FILE | --bench] [--fps N] [--max-seconds S]\n"
           "                [--scale N] [--max-fps N] [--size WxH] [--threads N] [--scene NAME] [--fresh]\n"
           "                [--data DIR] [--hold-frame N]\n"
           "  -full            play full screen (any first argument containing -full)\n"
           "  --capture DIR    render without a window: DIR/frame_000000.png ... and DIR/soundtrack.wav\n"
           "  --video FILE     render without a window into FILE (.mp4, .mkv or .mov: H.264 and AAC) through ffmpeg\n"
           "  --fps N          capture and video frame rate (default 60)\n"
           "  --max-seconds S  end a capture that runs past S seconds of demo time (default 600)\n"
           "  --bench          time every scene without a window or PNG writing\n"
           "  --scale N        show the picture N times larger in the window (default: the largest that fits)\n"
           "  --max-fps N      draw at most N frames a second in the window (default 60, 0 = no limit)\n"
           "  --size WxH       render at W x H instead of 640x480 (4:3, from 320x240 to 3840x2880)\n"
           "  --threads N      render on N threads (default: the machine's cores, at most 8)\n"
           "  --hold-frame N   in the window, play at the --fps step of a capture and stop on frame N (the\n"
           "                   picture of --capture's frame_N.png), without sound\n"
           "  --scene NAME     play only that scene of data/scene.txt: looped without sound in a window\n"
           "                   (Escape ends it), once in a capture or benchmark\n"
           "  --fresh          ignore the caches (.ch, .vertbin, .bin) for this run and write them anew\n"
           "  --data DIR       play the demo in DIR (default: data in the current folder)\n"
           "  --help           this text\n";
}

// Only argv[1] is checked for "-full". Each word is offered first to parseScreenOption, then to
// the options handled here, and last to parseAuthoringOption. A later mode option overrides an
// earlier one, so "--bench --capture x" ends in capture mode. --help does not stop the loop, so an
// unknown option after it still fails the parse.
DemoOptions::Parsed DemoOptions::parse(int argc, char** argv) {
    if (argc > 1 && argv[1] != nullptr && std::strstr(argv[1], "-full") != nullptr)
        fullScreen = true;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        // On the last word next is null, so an option that needs a value sees that it is missing.
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        double value = 0.0;
        // TAKEN means the option used next as its value, so the loop skips it. REFUSED returns at
        // once with message already set.
        const OptionRead screen = parseScreenOption(arg, next);
        if (screen == OptionRead::REFUSED)
            return Parsed::REFUSED_VALUE;
        if (screen == OptionRead::TAKEN) {
            i++;
            continue;
        }
        if (std::strcmp(arg, "--capture") == 0) {
            if (next == nullptr || *next == 0) {
                message = "--capture needs a folder";
                return Parsed::USAGE;
            }
            mode = MODE_CAPTURE;
            captureDir = next;
            i++;
        } else if (std::strcmp(arg, "--fps") == 0) {
            // The floor test refuses fractions: "30.5" fails, while "1e2" gives 100 and passes.
            if (!readNumber(next, 1.0, 1000.0, &value) || value != std::floor(value)) {
                message = "--fps needs a whole number from 1 to 1000";
                return Parsed::USAGE;
            }
            fps = (int)value;
            i++;
        } else if (std::strcmp(arg, "--max-seconds") == 0) {
            // Unlike --fps, a fractional limit is allowed here, from 0.001 up.
            if (!readNumber(next, 0.001, 1e7, &value)) {
                message = "--max-seconds needs a positive number";
                return Parsed::USAGE;
            }
            maxSeconds = value;
            i++;
        } else if (std::strcmp(arg, "--bench") == 0) {
            mode = MODE_BENCH;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            help = true;
        } else {
            // The index goes in by pointer so that --scene and --data can skip their value. Any
            // result other than OK ends the parse with message set.
            const Parsed other = parseAuthoringOption(arg, next, &i);
            if (other != Parsed::OK)
                return other;
        }
    }
    return Parsed::OK;
}

// The options an author reaches for while iterating on a demo, and the refusal
// of unknown options: a word starting with '-' that names none of ours is a
// mistake (such as --width 1280) unless it holds "-full", the old full-screen
// rule. Other words are ignored, as the player always did.
DemoOptions::Parsed DemoOptions::parseAuthoringOption(const char* arg, const char* next, int* index) {
    // A word that does not start with '-' falls through to OK and is ignored. A word holding
    // "-full" anywhere is accepted here because of the full-screen rule, even when it is not
    // argv[1]. A lone "-" counts as unknown.
    if (std::strcmp(arg, "--fresh") == 0) {
        fresh = true;
    } else if (std::strcmp(arg, "--scene") == 0) {
        if (next == nullptr || *next == 0) {
            message = "--scene needs a scene name from data/scene.txt";
            return Parsed::USAGE;
        }
        sceneName = next;
        (*index)++;
    } else if (std::strcmp(arg, "--data") == 0) {
        if (next == nullptr || *next == 0) {
            message = "--data needs the demo's data folder";
            return Parsed::USAGE;
        }
        dataDir = next;
        (*index)++;
    } else if (arg[0] == '-' && std::strstr(arg, "-full") == nullptr) {
        message = std::string("unknown option ") + arg;
        return Parsed::UNKNOWN_OPTION;
    }
    return Parsed::OK;
}

// Each branch either stores its value and returns TAKEN, or sets message and returns REFUSED. The
// wholeNumber lambda writes into the local value by reference, so each branch reads value after
// calling it.
DemoOptions::OptionRead DemoOptions::parseScreenOption(const char* arg, const char* next) {
    double value = 0.0;
    auto wholeNumber = [&](double low, double high) {
        return readNumber(next, low, high, &value) && value == std::floor(value);
    };
    if (std::strcmp(arg, "--scale") == 0) {
        if (!wholeNumber(1.0, 16.0)) {
            message = "--scale needs a whole number from 1 to 16";
            return OptionRead::REFUSED;
        }
        scale = (int)value;
        return OptionRead::TAKEN;
    }
    if (std::strcmp(arg, "--max-fps") == 0) {
        if (!wholeNumber(0.0, 1000.0)) {
            message = "--max-fps needs a whole number from 0 (no limit) to 1000";
            return OptionRead::REFUSED;
        }
        maxFps = (int)value;
        return OptionRead::TAKEN;
    }
    if (std::strcmp(arg, "--threads") == 0) {
        if (!wholeNumber(1.0, 64.0)) {
            message = "--threads needs a whole number from 1 to 64";
            return OptionRead::REFUSED;
        }
        threads = (int)value;
        return OptionRead::TAKEN;
    }
    if (std::strcmp(arg, "--hold-frame") == 0) {
        // The frame number is kept as a long. It counts pictures drawn, starting from 0.
        if (!wholeNumber(0.0, 1e7)) {
            message = "--hold-frame needs a frame number from 0 to 10000000";
            return OptionRead::REFUSED;
        }
        holdFrame = (long)value;
        return OptionRead::TAKEN;
    }
    if (std::strcmp(arg, "--size") == 0) {
        // parseSize writes width and height only on success, so a refused --size leaves the
        // earlier or default size in place.
        if (!parseSize(next, &width, &height)) {
            message = std::string("--size needs WxH with W x 3 = H x 4 (4:3) from 320x240 to 3840x2880, not \"") +
                      (next != nullptr ? next : "") + "\"";
            return OptionRead::REFUSED;
        }
        return OptionRead::TAKEN;
    }
    if (std::strcmp(arg, "--video") == 0) {
        // A bare ".mp4" is refused because the name must be longer than its extension.
        if (next == nullptr || !hasVideoExtension(next)) {
            message = std::string("--video needs a file name ending in .mp4, .mkv or .mov, not \"") +
                      (next != nullptr ? next : "") + "\"";
            return OptionRead::REFUSED;
        }
        mode = MODE_VIDEO;
        videoPath = next;
        return OptionRead::TAKEN;
    }
    return OptionRead::NOT_OURS;
}

// For "1280x960", across is 1280 and end stops at 'x'. Then down is 960, and 1280 x 3 = 3840 = 960
// x 4, so the size passes. "1280x720" fails because 3840 is not 2880.
bool DemoOptions::parseSize(const char* text, int* w, int* h) {
    if (text == nullptr)
        return false;
    char* end = nullptr;
    long across = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X'))
        return false;
    const char* second = end + 1;
    long down = std::strtol(second, &end, 10);
    // strtol would skip leading spaces and accept a sign. The isdigit checks on the first
    // character of each half refuse inputs such as " 640x480" or "640x+480".
    if (end == second || *end != 0 || !std::isdigit((unsigned char)text[0]) || !std::isdigit((unsigned char)*second))
        return false;
    if (across < 320 || across > 3840 || down < 240 || down > 2880 || across * 3 != down * 4)
        return false;
    *w = (int)across;
    *h = (int)down;
    return true;
}

// The comparison is case-sensitive and looks only at the tail, so "demo.MP4" is refused and
// "a.mp4" is accepted.
bool DemoOptions::hasVideoExtension(const std::string& path) {
    static const char* const kinds[] = {".mp4", ".mkv", ".mov"};
    for (const char* kind : kinds) {
        const std::size_t n = std::strlen(kind);
        if (path.size() > n && path.compare(path.size() - n, n, kind) == 0)
            return true;
    }
    return false;
}
