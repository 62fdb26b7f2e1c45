// Driver: the window, the frame function shared by every loop, and the soundtrack started with the first frame.
#include "driver/Driver.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "audio/SoundPlayer.h"
#include "driver/FrameScaler.h"
#include "driver/VideoEncoder.h"
#include "engine/Engine3d.h"
#include "engine/Scene3d.h"
#include "render/BandRenderer.h"

namespace {

// Monotonic time in milliseconds with microsecond resolution.
double nowMilliseconds() {
    using namespace std::chrono;
    // Converts steady_clock's monotonic count to microseconds, then divides by 1000. This keeps
    // the fraction: 1500 µs becomes 1.5 ms.
    return (double)duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count() / 1000.0;
}

// Scene names can have a null buffer, and printing "" in that case keeps printf's %s from ever
// receiving null.
const char* textOf(const String& s) {
    return s.getBuffer() != nullptr ? s.getBuffer() : "";
}

} // namespace

// step starts at 1.0, and nextStep leaves it at that for the first frame. reportedScene starts at
// -1, so the first scene is always checked for a camera.
Driver::Driver()
    : fullScreen(false), sdlScreen(nullptr), video_bpp(32), videoflags(SDL_HWSURFACE), exitflag(0), sdlStarted(false),
      soundtrackStarted(false), pixelFormatChecked(false), pixelFormatMatches(false), pixelFormatSwapped(false),
      frameWidth(WIDTH), frameHeight(HEIGHT), scale(1), offsetX(0), offsetY(0), step(1.0f), reportedScene(-1),
      frameStart(0.0), previousStart(0.0), previousTimeSync(0.0f), firstFrame(true), nothingDrawn(false),
      framesDrawn(0), held(false), ended(false) {
    std::memset(&event, 0, sizeof event);
}

// Any of the three variables set to a non-empty value counts as a display. Setting SDL_VIDEODRIVER
// alone therefore keeps window mode.
bool Driver::displayAvailable() {
#ifdef __EMSCRIPTEN__
    return true; // the page's canvas
#endif
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != 0)
            return true;
    }
    return false;
}

// begin returns RUNNING only once a window is open. Every other code, including those for help,
// capture, video and bench runs, is returned without entering mainloop.
int Driver::main(int argc, char** argv) {
    const int started = begin(argc, argv);
    if (started != RUNNING)
        return started;
    mainloop();
    exitprogram();
    return EXIT_OK;
}

int Driver::begin(int argc, char** argv) {
    // Parse failures print the reason and the usage text. Unknown options, refused values and
    // missing values each get their own exit code.
    const DemoOptions::Parsed parsed = options.parse(argc, argv);
    if (parsed != DemoOptions::Parsed::OK) {
        std::fprintf(stderr, "demoplay: %s\n%s", options.error().c_str(), DemoOptions::usage());
        if (parsed == DemoOptions::Parsed::UNKNOWN_OPTION)
            return EXIT_UNKNOWN_OPTION;
        return parsed == DemoOptions::Parsed::REFUSED_VALUE ? EXIT_REFUSED : EXIT_USAGE;
    }
    if (options.help) {
        std::printf("%s", DemoOptions::usage());
        return EXIT_OK;
    }
    fullScreen = options.fullScreen;
    // The data folder and frame size must be set before startUp or captureLoop, because both read
    // them.
    data = DataFolder(options.dataDir);
    frameWidth = options.width;
    frameHeight = options.height;
    // Without a display SDL 1.2 would fall back to drawing ASCII art into the
    // terminal; render headless instead.
    if (options.mode == DemoOptions::MODE_WINDOW && !displayAvailable()) {
        std::printf("demoplay: no display found; capturing the demo to \"%s\" instead\n", options.captureDir.c_str());
        options.mode = DemoOptions::MODE_CAPTURE;
    }
    // Capture, video and benchmark runs are finished entirely inside captureLoop, and its code
    // becomes the exit code.
    if (options.mode != DemoOptions::MODE_WINDOW)
        return captureLoop();

    // startUp runs before the window exists. On either failure exitprogram tears down the
    // sequencer and stops any soundtrack already started.
    if (!startUp()) {
        exitprogram();
        return EXIT_NO_SCENE;
    }
    const WindowResult window = init();
    if (window != WindowResult::OPEN) {
        exitprogram();
        return window == WindowResult::NO_SDL ? EXIT_NO_SDL : EXIT_NO_VIDEO_MODE;
    }
    soundtrack.release();
    return RUNNING;
}

bool Driver::startUp() {
    sequencer.setFrameSize(frameWidth, frameHeight);
    // A --threads value of 0 means the renderer's default count.
    sequencer.setRenderThreads(options.threads > 0 ? options.threads : BandRenderer::defaultThreadCount());
    sequencer.createTables();
    // One scene played on its own loops in a window, and the soundtrack would not match it.
    bool oneScene = !options.sceneName.empty();
    // The looping flag is true only when one named scene is played in a window.
    sequencer.playOnly(String(options.sceneName.c_str()), oneScene && options.mode == DemoOptions::MODE_WINDOW);
    // The soundtrack is opened only for a window playing the whole playlist with no held frame. It
    // starts here, before the engine and scene lists are loaded.
    if (options.mode == DemoOptions::MODE_WINDOW && !oneScene && options.holdFrame < 0) {
        soundtrackStarted = soundtrack.open(soundtrackPath().getBuffer()) && soundtrack.start();
    }
    // Cache reading is set before createEngine and the scene reads, so --fresh applies to all of
    // them.
    sequencer.setCacheReading(!options.fresh);
    sequencer.createEngine(data);
    sequencer.readSceneLists(data);
    // A --scene name that scene.txt does not list stops the run, and the names it does list are
    // printed.
    if (!sequencer.onlySceneListed()) {
        std::fprintf(stderr, "demoplay: %s has no scene \"%s\"; its scenes: %s\n", data.file("scene.txt").getBuffer(),
                     options.sceneName.c_str(), sequencer.listedSceneNames().c_str());
        return false;
    }
    sequencer.registerScenes();
    sequencer.readSceneSettings(data);
    // Registration and scene settings can leave nothing to play, and that also fails start-up.
    if (sequencer.getSceneCount() == 0) {
        std::fprintf(stderr, "demoplay: no scene left to play\n");
        return false;
    }
    return true;
}

// The flag is cleared even when nothing was playing, so repeated calls stop the player at most
// once.
void Driver::stopSoundtrack() {
    if (soundtrackStarted)
        soundtrack.stop();
    soundtrackStarted = false;
}

String Driver::soundtrackPath() const {
    return data.file("MP3/kaleidon.mp3");
}

// sdlStarted is set right after SDL_Init succeeds, so exitprogram calls SDL_Quit only when SDL was
// started.
Driver::WindowResult Driver::init() {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "Couldn't initialize SDL: %s\n", SDL_GetError());
        return WindowResult::NO_SDL;
    }
    sdlStarted = true;
    video_bpp = 32;
    // Before the first SDL_SetVideoMode this is the desktop's size (0 x 0 when unknown).
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    // A null video info gives a 0 x 0 desktop, which leaves openWindow to fall back to a scale of
    // 1 when fitScale finds no fit.
    const int screenWidth = info != nullptr ? info->current_w : 0;
    const int screenHeight = info != nullptr ? info->current_h : 0;
    bool opened = fullScreen ? openFullScreen() : openWindow(screenWidth, screenHeight);
    if (!opened) {
        std::fprintf(stderr, "Couldn't set %dx%dx%d video mode: %s\n", frameWidth * scale, frameHeight * scale,
                     video_bpp, SDL_GetError());
        return WindowResult::NO_VIDEO_MODE;
    }
    SDL_WM_SetCaption("demoplay", "demoplay");
    clearSurface();
    return WindowResult::OPEN;
}

bool Driver::openWindow(int screenWidth, int screenHeight) {
    videoflags = SDL_HWSURFACE;
    // An explicit --scale is used as given. Only 0 asks fitScale for the largest scale that fits
    // the desktop minus window decorations, and a result of 0 or less becomes 1.
    scale = options.scale;
    if (scale == 0) {
        int fits = FrameScaler::fitScale(screenWidth - DECORATION_WIDTH, screenHeight - DECORATION_HEIGHT, frameWidth,
                                         frameHeight);
        scale = fits > 0 ? fits : 1;
    }
    offsetX = offsetY = 0;
    sdlScreen = SDL_SetVideoMode(frameWidth * scale, frameHeight * scale, video_bpp, videoflags);
    return sdlScreen != nullptr;
}

// No mode switch: 0 x 0 asks SDL for the screen's current resolution. A screen too small for the picture
// at scale 1 gets the old full-screen mode of the picture's own size.
bool Driver::openFullScreen() {
    videoflags = SDL_FULLSCREEN | SDL_HWSURFACE;
    SDL_ShowCursor(0);
    sdlScreen = SDL_SetVideoMode(0, 0, video_bpp, videoflags);
    // The mode is opened at the screen's own size, and the scale is fitted to it. A --scale is
    // taken only when it is smaller than the fitted scale: with a fit of 3, --scale 2 gives 2 and
    // --scale 5 stays 3.
    scale = sdlScreen != nullptr ? FrameScaler::fitScale(sdlScreen->w, sdlScreen->h, frameWidth, frameHeight) : 0;
    if (scale > 0 && options.scale > 0 && options.scale < scale)
        scale = options.scale;
    // With no scale that fits, the mode is asked again at the picture's own size, at scale 1.
    if (scale == 0) {
        scale = 1;
        sdlScreen = SDL_SetVideoMode(frameWidth, frameHeight, video_bpp, videoflags);
    }
    if (sdlScreen == nullptr)
        return false;
    // Centers the picture on the screen. For example, a 1920x1080 screen and a 640x480 frame at
    // scale 2 give (1920-1280)/2 = 320 and (1080-960)/2 = 60.
    offsetX = (sdlScreen->w - frameWidth * scale) / 2;
    offsetY = (sdlScreen->h - frameHeight * scale) / 2;
    // A screen smaller than the picture gives negative offsets. These are reset to 0, and
    // copyFrame then clips.
    if (offsetX < 0 || offsetY < 0)
        offsetX = offsetY = 0;
    return true;
}

void Driver::clearSurface() {
    // Fills the surface with black. In SDL 1.2 an update rectangle of all zeros refreshes the
    // whole screen.
    SDL_FillRect(sdlScreen, nullptr, SDL_MapRGB(sdlScreen->format, 0, 0, 0));
    SDL_UpdateRect(sdlScreen, 0, 0, 0, 0);
}

float Driver::runFrame() {
    // When a scene starts this frame it is reported, and reportNewScene skips positions already
    // reported.
    if (sequencer.startCurrentScene())
        reportNewScene();
    sequencer.runEngine(step);
    // The time-sync value is taken right after the frame, before moving on.
    return sequencer.getTimeSync(sequencer.getSceneIndex());
}

void Driver::reportNewScene() {
    int position = sequencer.getSceneIndex();
    if (position == reportedScene)
        return;
    reportedScene = position;
    Scene3d* scene = sequencer.getCurrentScene();
    // Warns once per position when the scene lacks a camera.
    if (scene != nullptr && !scene->hasCamera())
        std::fprintf(stderr, "demoplay: scene \"%s\" has no camera, so its animation never ends\n",
                     textOf(sequencer.getCurrentSceneName()));
}

void Driver::mainloop() {
    // A held or empty frame sleeps 10 ms or 1 ms. A drawn frame is instead paced against
    // --max-fps.
    while (frame()) {
        if (nothingDrawn || held)
            SDL_Delay(held ? 10 : 1); // nothing to draw: don't spin a core
        else
            paceFrame(frameStart);
    }
}

// Animation time follows the wall clock from one frame start to the next, so the copy to the window and
// the input polling are paid for too and the pictures keep pace with the music. --hold-frame steps as a
// capture does instead, so its frames are the capture's.
void Driver::nextStep() {
    // The first frame keeps the constructor's step of 1.0. With --hold-frame the step is a
    // capture's, for example (1000 / 60) / timeSync. Otherwise wall time is used: 20 ms elapsed
    // with a timeSync of 2 gives a step of 10, and a timeSync of 0 or less uses the raw 20.
    if (!firstFrame) {
        if (options.holdFrame >= 0) {
            step = (1000.0f / (float)options.fps) / previousTimeSync;
        } else {
            float elapsed = (float)(frameStart - previousStart);
            step = previousTimeSync > 0.0f ? elapsed / previousTimeSync : elapsed;
        }
    }
    firstFrame = false;
    previousStart = frameStart;
}

bool Driver::frame() {
    frameStart = nowMilliseconds();
    // Once held or exiting, only input is polled, so Escape and closing the window still work.
    if (!held && exitflag == 0) {
        nextStep();
        previousTimeSync = runFrame();
        swapscreens();
        nothingDrawn = sequencer.getCurrentScene() == nullptr;
        // Short-circuiting means framesDrawn grows only on frames that drew a picture. With
        // --hold-frame 0, the first such frame makes it 1 > 0 and holds, so frame N matches the
        // capture's frame_N.png. A held frame never calls moveOn, so the scene stays.
        if (!nothingDrawn && sequencer.getFrameBuffer() != nullptr && ++framesDrawn > options.holdFrame &&
            options.holdFrame >= 0)
            held = true;
        else if (sequencer.moveOn())
            ended = true;
        if (ended)
            exitflag++;
    }
    checkinput();
    // Returns false once the demo has ended or Escape or a quit event has been seen.
    return exitflag == 0;
}

bool Driver::isHeld() const {
    return held;
}

bool Driver::hasEnded() const {
    return ended;
}

// A frame no screen shows is not worth drawing: the rest of the frame's time is slept, never spun.
void Driver::paceFrame(double frameStart) {
    // Aims for a frame start every 1000 / maxFps ms. At 60 with 5 ms already spent, it sleeps
    // about 11.67 ms, that is 11667 µs. A value of 0 or below means no limit.
    if (options.maxFps <= 0)
        return;
    const double remaining = frameStart + 1000.0 / options.maxFps - nowMilliseconds();
    if (remaining > 0.0)
        std::this_thread::sleep_for(std::chrono::microseconds((long long)(remaining * 1000.0)));
}

void Driver::copyFrame(const unsigned int* pixels) {
    const SDL_PixelFormat* format = sdlScreen->format;
    // The surface's masks are examined on the first call only, and the results are kept for later
    // frames.
    if (!pixelFormatChecked) {
        pixelFormatMatches = format->BytesPerPixel == 4 && format->Rmask == 0x00FF0000u &&
                             format->Gmask == 0x0000FF00u && format->Bmask == 0x000000FFu;
        pixelFormatSwapped = format->BytesPerPixel == 4 && format->Rmask == 0x000000FFu &&
                             format->Gmask == 0x0000FF00u && format->Bmask == 0x00FF0000u;
        pixelFormatChecked = true;
    }
    Uint8* origin = static_cast<Uint8*>(sdlScreen->pixels) + (size_t)offsetY * sdlScreen->pitch +
                    (size_t)offsetX * format->BytesPerPixel;
    // Both fast copies need the whole scaled picture inside the surface. Otherwise the clipped
    // pixel-by-pixel path below is used.
    const bool fits = sdlScreen->w >= offsetX + frameWidth * scale && sdlScreen->h >= offsetY + frameHeight * scale;
    if (pixelFormatMatches && fits) {
        FrameScaler::copy(pixels, frameWidth, frameHeight, scale, origin, sdlScreen->pitch);
        return;
    }
    if (pixelFormatSwapped && fits) {
        FrameScaler::copySwapped(pixels, frameWidth, frameHeight, scale, origin, sdlScreen->pitch);
        return;
    }
    // Any other surface: pixel by pixel through SDL's colour mapping, limited to the surface.
    int width = sdlScreen->w - offsetX < frameWidth * scale ? sdlScreen->w - offsetX : frameWidth * scale;
    int height = sdlScreen->h - offsetY < frameHeight * scale ? sdlScreen->h - offsetY : frameHeight * scale;
    Uint8* rowStart = origin;
    for (int y = 0; y < height; y++, rowStart += sdlScreen->pitch) {
        // Each output pixel reads source pixel (x / scale, y / scale). At scale 2, output column 5
        // reads column 2.
        const unsigned int* src = pixels + (size_t)(y / scale) * frameWidth;
        for (int x = 0; x < width; x++) {
            unsigned int p = src[x / scale];
            Uint32 c = SDL_MapRGB(sdlScreen->format, (Uint8)(p >> 16), (Uint8)(p >> 8), (Uint8)p);
            Uint8* dst = rowStart + x * format->BytesPerPixel;
            // Copies no more than 4 bytes of the mapped colour.
            std::memcpy(dst, &c, format->BytesPerPixel <= 4 ? format->BytesPerPixel : 4);
        }
    }
}

void Driver::swapscreens() {
    const unsigned int* pixels = sequencer.getFrameBuffer();
    Scene3d* scene = sequencer.getCurrentScene();
    if (pixels == nullptr || scene == nullptr || sdlScreen == nullptr)
        return;
    // A scene whose viewport differs from the frame size is not shown, because the copies assume
    // frameWidth x frameHeight pixels.
    if (scene->getViewportWidth() != frameWidth || scene->getViewportHeight() != frameHeight)
        return;
#ifdef __EMSCRIPTEN__
    // At scale 1 with no offset, the browser build draws straight to the canvas and bypasses SDL's
    // lock and unlock.
    if (scale == 1 && offsetX == 0 && offsetY == 0) { // the page scales the canvas itself
        canvas.show(pixels, frameWidth, frameHeight);
        return;
    }
#endif
    if (SDL_LockSurface(sdlScreen) < 0) {
        std::fprintf(stderr, "Couldn't lock the display surface: %s\n", SDL_GetError());
        return;
    }
    copyFrame(pixels);
    SDL_UnlockSurface(sdlScreen);
    // Only the picture's rectangle is refreshed, and the black border stays untouched.
    SDL_UpdateRect(sdlScreen, offsetX, offsetY, frameWidth * scale, frameHeight * scale);
}

void Driver::checkinput() {
    // Drains every pending event. Escape counts on key release, and each exit event adds to
    // exitflag.
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYUP && event.key.keysym.sym == SDLK_ESCAPE)
            exitflag++;
        else if (event.type == SDL_QUIT)
            exitflag++;
    }
}

void Driver::exitprogram() {
    // The sequencer is torn down first and the soundtrack after it, before SDL. Clearing
    // sdlStarted makes SDL_Quit run once.
    sequencer.teardown();
    // The soundtrack thread uses SDL audio: it is stopped and joined before SDL goes.
    stopSoundtrack();
    if (sdlStarted)
        SDL_Quit();
    sdlStarted = false;
}

bool Driver::captureLimitReached(double demoSeconds) {
    // With --fps 60 and a 600 s limit, demo time passes 600 s just after 36000 frames.
    if (demoSeconds <= options.maxSeconds)
        return false;
    capture.finishProgress();
    Scene3d* scene = sequencer.getCurrentScene();
    const char* why = scene != nullptr && !scene->hasCamera() ? "it has no camera, so its animation never ends"
                                                              : "its animation has not completed a turn";
    std::fprintf(stderr,
                 "demoplay: capture stopped after %.0f seconds of demo time in scene \"%s\": %s "
                 "(--max-seconds raises the limit); %ld frames were kept\n",
                 options.maxSeconds, textOf(sequencer.getCurrentSceneName()), why, capture.getFrameCount());
    return true;
}

int Driver::finishVideo(int result, const std::string& scratch) {
    bool encoded = false;
    // A video is encoded only after a successful run that kept frames. Any other outcome abandons
    // the encoder.
    if (result == EXIT_OK && capture.getFrameCount() > 0) {
        encoded = video.finish();
        if (!encoded)
            std::fprintf(stderr, "demoplay: %s", video.error().c_str());
    } else {
        video.abandon();
    }
    removeScratch(scratch);
    if (!encoded) {
        std::fprintf(stderr, "demoplay: no video written\n");
        // A failing result is passed on unchanged. A successful run with no video written becomes
        // EXIT_CAPTURE_FAILED.
        return result != EXIT_OK ? result : EXIT_CAPTURE_FAILED;
    }
    std::printf("demoplay: %ld frames at %d fps written to %s\n", capture.getFrameCount(), options.fps,
                options.videoPath.c_str());
    return EXIT_OK;
}

void Driver::removeScratch(const std::string& scratch) {
    // An empty path means no scratch folder was made. rmdir removes the folder only when it is
    // empty, so only the soundtrack file is unlinked first.
    if (scratch.empty())
        return;
    ::unlink((scratch + "/soundtrack.wav").c_str());
    ::rmdir(scratch.c_str());
}

// On a machine shared with other work the wall-clock rate says little; the processor time per frame (all
// threads, and the main thread alone, which transforms, clips and fills its own share) says what the frame costs.
void Driver::printBenchScene(int position, const String& name, long frames, double seconds, const CpuTimes& spent,
                             double shownMilliseconds) {
    // Scenes are numbered from 1 in the output. For example, 300 frames in 2.5 s prints 120.0
    // frames/s, and 1500 ms of processor time prints 5.00 ms/frame.
    double fps = seconds > 0.0 ? (double)frames / seconds : 0.0;
    std::printf("bench: scene %d \"%s\": %ld frames in %.3f s = %.1f frames/s", position + 1, textOf(name), frames,
                seconds, fps);
    if (frames > 0 && spent.process > 0.0) // a browser tells no processor time
        std::printf("; cpu %.2f ms/frame (main thread %.2f ms/frame)", spent.process / (double)frames,
                    spent.mainThread / (double)frames);
    // A negative shownMilliseconds means frames were not shown, so nothing is printed for it.
    if (frames > 0 && shownMilliseconds >= 0.0)
        std::printf("; shown on the canvas in %.2f ms/frame", shownMilliseconds / (double)frames);
    std::printf("\n");
}

Driver::CpuTimes Driver::cpuTimes() {
    // Adds user and system time. For example, 1 s plus 500000 µs gives 1500 ms.
    auto milliseconds = [](const struct rusage& u) {
        return (double)(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
               (double)(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
    };
    struct rusage all, thread;
    getrusage(RUSAGE_SELF, &all);
#ifdef RUSAGE_THREAD
    getrusage(RUSAGE_THREAD, &thread);
#else
    thread = all; // no per-thread figure (a browser): the process's
#endif
    return CpuTimes{milliseconds(all), milliseconds(thread)};
}

// The soundtrack is decoded into a scratch folder first, so that ffmpeg gets pictures and sound in one pass.
bool Driver::startVideo(std::string* scratch) {
    // mkdtemp rewrites the XXXXXX in place and creates the folder, which is why the name is a
    // writable array.
    char folder[] = "/tmp/demoplay-video-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        std::fprintf(stderr, "demoplay: cannot make a scratch folder for the soundtrack\n");
        return false;
    }
    *scratch = folder;
    std::string wavPath = *scratch + "/soundtrack.wav";
    if (!FrameCapture::decodeSoundtrack(soundtrackPath().getBuffer(), wavPath)) {
        std::printf("demoplay: no soundtrack (\"%s\" missing or not MPEG audio); the video has no sound\n",
                    soundtrackPath().getBuffer());
        // An empty path tells the encoder to make a video without sound.
        wavPath.clear();
    }
    // scratch is already set at this point, so the caller removes the folder when the encoder
    // fails to start.
    if (!video.start(options.videoPath, frameWidth, frameHeight, options.fps, wavPath)) {
        std::fprintf(stderr, "demoplay: %s\n", video.error().c_str());
        return false;
    }
    return true;
}

int Driver::captureLoop() {
    const bool bench = options.mode == DemoOptions::MODE_BENCH;
    const bool toVideo = options.mode == DemoOptions::MODE_VIDEO;
    // ffmpeg is looked for before any folder or scratch is made.
    if (toVideo && !VideoEncoder::findProgram("ffmpeg")) {
        std::fprintf(stderr, "demoplay: --video needs ffmpeg, which is not in PATH (Debian: apt-get install ffmpeg)\n");
        return EXIT_REFUSED;
    }
    // The second argument is true only for a plain PNG capture. The frame counts are still used by
    // video runs and benchmarks.
    if (!capture.open(options.captureDir, !bench && !toVideo)) {
        std::fprintf(stderr, "demoplay: cannot make the capture folder \"%s\"\n", options.captureDir.c_str());
        return EXIT_CAPTURE_FAILED;
    }
    std::string scratch;
    if (toVideo) {
        bool started = startVideo(&scratch);
        if (!started) {
            removeScratch(scratch);
            return EXIT_CAPTURE_FAILED;
        }
    }
    double startUpBegin = nowMilliseconds();
    if (!startUp()) {
        sequencer.teardown();
        if (toVideo)
            finishVideo(EXIT_NO_SCENE, scratch); // stops ffmpeg and leaves no file behind
        return EXIT_NO_SCENE;
    }
    if (bench)
        std::printf("bench: start-up %.1f ms\n", nowMilliseconds() - startUpBegin);
    // The demo's total length feeds the time-left estimate.
    const double demoMilliseconds = sequencer.getDemoMilliseconds();
    const double loopBegin = nowMilliseconds();

    const float frameMilliseconds = 1000.0f / (float)options.fps;
    long framesInScene = 0;
    long loopFrames = 0; // demo time passes even in a frame that draws nothing
    double sceneBegin = nowMilliseconds();
    CpuTimes sceneCpu = cpuTimes();
#ifdef __EMSCRIPTEN__
    const bool showFrames = bench; // a page's benchmark shows its frames too, timed apart from the drawing
#else
    const bool showFrames = false;
#endif
    double shownMilliseconds = 0.0;
    int result = EXIT_OK;
    while (exitflag == 0) {
        // Position and name are read before runFrame, so the frame is counted and reported under
        // the scene that was current when it began.
        int position = sequencer.getSceneIndex();
        String sceneName = sequencer.getCurrentSceneName();
        float timeSync = runFrame();
        Scene3d* scene = sequencer.getCurrentScene();
        const unsigned int* pixels = sequencer.getFrameBuffer();
        if (pixels != nullptr && scene != nullptr) {
            if (!capture.writeFrame(pixels, scene->getViewportWidth(), scene->getViewportHeight())) {
                capture.finishProgress();
                std::fprintf(stderr, "demoplay: cannot write frames into \"%s\"\n", options.captureDir.c_str());
                result = EXIT_CAPTURE_FAILED;
                break;
            }
            if (toVideo && !video.writeFrame(pixels)) {
                capture.finishProgress();
                video.finishAfterFailure();
                std::fprintf(stderr, "demoplay: ffmpeg stopped taking frames: %s", video.error().c_str());
                result = EXIT_CAPTURE_FAILED;
                break;
            }
            capture.countSceneFrame(textOf(sceneName), position);
#ifdef __EMSCRIPTEN__
            if (showFrames) {
                const double shownFrom = nowMilliseconds();
                canvas.show(pixels, scene->getViewportWidth(), scene->getViewportHeight());
                shownMilliseconds += nowMilliseconds() - shownFrom;
            }
#endif
            if (!bench) {
                // Time left from the demo time done so far against the whole demo's length.
                const double done = (double)loopFrames * frameMilliseconds;
                // With 10000 ms of demo done in 5000 ms of wall time, out of a 60000 ms demo, 5000
                // x 50000 / 10000 / 1000 gives 25 s left. -1 means there is no estimate yet.
                const double left = done > 0.0 && demoMilliseconds > done
                                        ? (nowMilliseconds() - loopBegin) * (demoMilliseconds - done) / done / 1000.0
                                        : -1.0;
                capture.progress(textOf(sceneName), position, sequencer.getSceneCount(), scene->getTime(),
                                 scene->getNumberOfSceneFrames(), scene->getSceneTurnCounter() > 0, left);
            }
        }
        framesInScene++;
        loopFrames++;
        // The step is fixed by --fps: at 60 with a timeSync of 1, it is about 16.667.
        step = frameMilliseconds / timeSync;
        bool ended = sequencer.moveOn() || sequencer.getSceneCount() == 0;
        // A benchmark prints one line whenever moveOn changes the scene or the demo ends, then
        // restarts its per-scene counters.
        if (bench && (ended || sequencer.getSceneIndex() != position)) {
            const CpuTimes now = cpuTimes();
            printBenchScene(position, sceneName, framesInScene, (nowMilliseconds() - sceneBegin) / 1000.0,
                            CpuTimes{now.process - sceneCpu.process, now.mainThread - sceneCpu.mainThread},
                            showFrames ? shownMilliseconds : -1.0);
            shownMilliseconds = 0.0;
            sceneCpu = now;
            framesInScene = 0;
            sceneBegin = nowMilliseconds();
        }
        if (ended)
            break;
        // The limit is tested after the end check, so a demo that finishes on this frame is not
        // counted as a failure.
        if (captureLimitReached((double)loopFrames * frameMilliseconds / 1000.0)) {
            result = EXIT_CAPTURE_FAILED;
            break;
        }
    }
    capture.finishProgress();
    sequencer.teardown();
    if (bench)
        return result;
    if (toVideo)
        return finishVideo(result, scratch);

    // The scene index is written even when no frames were kept.
    capture.writeSceneIndex();
    if (capture.getFrameCount() == 0) {
        std::printf("demoplay: no frames to capture\n");
        return result;
    }
    // The soundtrack is decoded into the capture folder only after the frames are done.
    std::string wavPath = options.captureDir + "/soundtrack.wav";
    bool sound = FrameCapture::decodeSoundtrack(soundtrackPath().getBuffer(), wavPath);
    std::printf("demoplay: %ld frames at %d fps written to %s/frame_000000.png ...\n", capture.getFrameCount(),
                options.fps, options.captureDir.c_str());
    if (sound)
        std::printf("demoplay: soundtrack written to %s\n", wavPath.c_str());
    else
        std::printf("demoplay: no soundtrack (\"%s\" missing or not MPEG audio)\n", soundtrackPath().getBuffer());
    std::printf("demoplay: to make a video in one go: demoplay --video demo.mp4 --fps %d; from these files:\n",
                options.fps);
    // %% prints a single %, so the suggested command reads frame_%06d.png. The temporary string
    // behind c_str lives until the printf returns.
    std::printf("demoplay: ffmpeg -framerate %d -i %s/frame_%%06d.png%s -c:v libx264 -pix_fmt yuv420p "
                "-shortest demo.mp4\n",
                options.fps, options.captureDir.c_str(), sound ? (" -i " + wavPath + " -c:a aac").c_str() : "");
    return result;
}
