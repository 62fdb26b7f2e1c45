// WebPlayer: the player's entry points in a browser page. The page calls them (ccall) with the player's own
// command line; the browser's animation loop calls Driver::frame, the same frame the native loop runs.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/PulledSoundtrack.h"
#include "driver/Driver.h"

namespace {

const char* const SOUNDTRACK_FILE = "/data/MP3/kaleidon.mp3"; // the sample demo's, wherever the page stands

// The canvas is only ever written whole, and our copy makes every pixel opaque: SDL need not read the
// canvas back at each lock (milliseconds per frame) nor fix the alpha at each unlock.
void skipCanvasReadBack() {
    EM_ASM({
        SDL.defaults.copyOnLock = false;
        SDL.defaults.discardOnLock = true;
        SDL.defaults.opaqueFrontBuffer = false;
    });
}

// How a run ended, told to the page: "ended" (the playlist played out), "left" (Escape), "held" (the
// --hold-frame picture is on the canvas), or an exit code of the player's.
void tellPage(const char* how, int code) {
    EM_ASM({ if (Module.onPlayerDone) Module.onPlayerDone(UTF8ToString($0), $1); }, how, code);
}

void finish(Driver* driver, const char* how) {
    emscripten_cancel_main_loop();
    driver->exitprogram();
    delete driver;
    tellPage(how, 0);
}

void browserFrame(void* player) {
    Driver* driver = static_cast<Driver*>(player);
    const bool going = driver->frame();
    if (driver->isHeld())
        finish(driver, "held");
    else if (!going)
        finish(driver, driver->hasEnded() ? "ended" : "left");
}

} // namespace

extern "C" {

// Starts the player with its command line, one argument per line. Returns the running player (for
// webStop), or 0 when the run is already over (a benchmark, or a demo that cannot play: the reason is on
// standard error and the page is told the exit code).
EMSCRIPTEN_KEEPALIVE Driver* webStart(const char* lines) {
    std::vector<std::string> args{"demoplay"};
    std::string arg;
    for (const char* c = lines; *c != 0; c++) {
        if (*c == '\n') {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += *c;
        }
    }
    if (!arg.empty())
        args.push_back(arg);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    skipCanvasReadBack();
    Driver* driver = new Driver;
    const int result = driver->begin((int)args.size(), argv.data());
    if (result != Driver::RUNNING) {
        driver->exitprogram();
        delete driver;
        tellPage("exit", result);
        return nullptr;
    }
    // 0 frames per second: the browser's own pace (requestAnimationFrame); no SDL_Delay in a page.
    emscripten_set_main_loop_arg(browserFrame, driver, 0, 0);
    return driver;
}

// Ends a running player at once (another demo is about to play).
EMSCRIPTEN_KEEPALIVE void webStop(Driver* driver) {
    if (driver != nullptr)
        finish(driver, "stopped");
}

// The soundtrack's first `seconds` as the audio callback gets it, hashed with FNV-1a (64 bits) over its
// 16-bit little-endian samples; the page's title is set to "pcm " and the 16 hex digits. A check that
// the browser decodes the very sound the native decoder does.
EMSCRIPTEN_KEEPALIVE void webPcmHash(double seconds) {
    PulledSoundtrack soundtrack;
    char text[32] = "none";
    if (soundtrack.open(SOUNDTRACK_FILE)) {
        const int channels = soundtrack.getChannels();
        uint64_t left = (uint64_t)(seconds * soundtrack.getRate());
        uint64_t hash = 0xcbf29ce484222325ull;
        std::vector<short> block((size_t)PulledSoundtrack::DEVICE_SAMPLE_FRAMES * (size_t)channels);
        while (left > 0) {
            size_t want = left < PulledSoundtrack::DEVICE_SAMPLE_FRAMES ? (size_t)left
                                                                         : (size_t)PulledSoundtrack::DEVICE_SAMPLE_FRAMES;
            size_t got = soundtrack.pull(block.data(), want);
            for (size_t i = 0; i < got * (size_t)channels; i++) {
                const unsigned short sample = (unsigned short)block[i];
                hash = (hash ^ (sample & 0xFFu)) * 0x100000001b3ull;
                hash = (hash ^ (sample >> 8)) * 0x100000001b3ull;
            }
            if (got < want)
                break;
            left -= got;
        }
        std::snprintf(text, sizeof text, "%016llx", (unsigned long long)hash);
    }
    EM_ASM({ document.title = "pcm " + UTF8ToString($0); }, text);
}

// Render threads the page may ask for: the worker pool made at load (0 in the single-threaded build).
EMSCRIPTEN_KEEPALIVE int webThreadPool() {
#ifdef DEMOPLAY_WEB_POOL
    return DEMOPLAY_WEB_POOL;
#else
    return 0;
#endif
}

} // extern "C"
