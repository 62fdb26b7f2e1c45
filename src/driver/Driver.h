// Driver: the program's entry and its display loop. Reads the playlists
// through the Sequencer, opens a 32-bit window showing the frame at an integer
// scale (or a full screen at the screen's own resolution, the picture scaled
// and centred), runs the timed frame loop at a capped rate, copies each frame
// into the window and polls input; or, without a window, captures every frame
// to PNG or video (or just times the scenes).
#pragma once

#include <SDL/SDL.h>

#include <string>

#include "audio/PulledSoundtrack.h"
#include "audio/SoundPlayer.h"
#include "core/DataFolder.h"
#include "driver/CanvasView.h"
#include "driver/DemoOptions.h"
#include "driver/FrameCapture.h"
#include "driver/Sequencer.h"
#include "driver/VideoEncoder.h"

class Driver {
public:
    enum { WIDTH = 640, HEIGHT = 480 };
    // EXIT_REFUSED: a refused screen or output value, or no ffmpeg for a video.
    enum {
        EXIT_OK = 0,
        EXIT_NO_SDL = 1,
        EXIT_REFUSED = 1,
        EXIT_NO_VIDEO_MODE = 2,
        EXIT_CAPTURE_FAILED = 3,
        EXIT_USAGE = 4,
        EXIT_NO_SCENE = 1,
        EXIT_UNKNOWN_OPTION = 1
    };
    // Room left for window decorations when the default scale is chosen.
    enum { DECORATION_WIDTH = 16, DECORATION_HEIGHT = 64 };

    enum { RUNNING = -1 }; // begin(): the window is open and frames are due

    Driver();
    int main(int argc, char** argv); // the whole program; returns the exit code
    // The program up to its frame loop: a capture, video or benchmark runs to its end and gives the exit
    // code; the window mode opens the window, starts the sound and gives RUNNING. Then frame() until it
    // returns false, and exitprogram(). A browser calls frame() once per animation frame.
    int begin(int argc, char** argv);
    bool frame();         // one frame: step, draw, show, input; false once the demo ended or was left
    bool isHeld() const;  // --hold-frame: its frame is shown and nothing moves any more
    bool hasEnded() const; // the demo played to its end (not left with Escape)

    // How opening the window went; main turns a failure into the exit status.
    enum class WindowResult { OPEN, NO_SDL, NO_VIDEO_MODE };

    WindowResult init(); // window open, else SDL left shut down
    void mainloop();    // frames until exitflag, paced
    void swapscreens(); // current frame buffer into the window
    void checkinput();  // Escape release and quit events count in exitflag
    void exitprogram(); // sequencing teardown, then SDL_Quit

    static bool displayAvailable(); // DISPLAY or WAYLAND_DISPLAY set, or SDL_VIDEODRIVER chosen

private:
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    bool startUp();        // tables, soundtrack, engine, playlists, scenes; false: none to play
    float runFrame();      // starts the scene if new and runs one engine step
    void reportNewScene(); // notes scenes that can never end
    bool openFullScreen(); // the screen's own resolution, picture scaled and centred
    bool openWindow(int screenWidth, int screenHeight);      // frame size times the scale
    void clearSurface();                                     // black, borders included
    void paceFrame(double frameStart);                       // sleeps out the rest of the frame under --max-fps
    void nextStep();                                         // animation frames for the coming frame
    void copyFrame(const unsigned int* pixels);              // into the locked surface, pitch and format aware
    int captureLoop();                                       // headless frame loop (capture, video and benchmark)
    bool startVideo(std::string* scratch);                   // soundtrack decoded into a scratch folder, ffmpeg started
    int finishVideo(int result, const std::string& scratch); // ffmpeg finished or abandoned; the exit code
    static void removeScratch(const std::string& scratch);
    bool captureLimitReached(double demoSeconds);
    struct CpuTimes {
        double process, mainThread; // processor milliseconds used so far
    };
    static CpuTimes cpuTimes();
    void printBenchScene(int position, const String& name, long frames, double seconds, const CpuTimes& spent,
                         double shownMilliseconds); // < 0: no frame was shown
    void stopSoundtrack(); // stop request, wake-up, join, device closed
    String soundtrackPath() const; // MP3/kaleidon.mp3 in the data folder

    DemoOptions options;
    DataFolder data; // the demo's files (--data)
    Sequencer sequencer;
    FrameCapture capture;
    VideoEncoder video;
#ifdef __EMSCRIPTEN__
    PulledSoundtrack soundtrack; // the music of the window mode: a page has no thread to spare for it
    CanvasView canvas;           // the window mode's pictures, drawn past SDL's surface copy
#else
    SoundPlayer soundtrack; // the music of the window mode
#endif

    // Window state
    bool fullScreen;             // "-full" given
    SDL_Surface* sdlScreen;      // the window surface
    Uint8 video_bpp;             // 32
    Uint32 videoflags;           // SDL_HWSURFACE, plus SDL_FULLSCREEN for full screen
    SDL_Event event;             // polled events land here
    int exitflag;                // quit requests seen; the loop runs while 0
    bool sdlStarted;             // SDL_Init succeeded and SDL_Quit is still due
    bool soundtrackStarted;      // the soundtrack thread was started
    bool pixelFormatChecked;     // the surface's masks were compared once
    bool pixelFormatMatches;     // the surface takes 0x00RRGGBB words as they are
    bool pixelFormatSwapped;     // the surface takes R, G, B, A bytes (a browser's canvas)
    int frameWidth, frameHeight; // the rendered picture
    int scale;                   // each frame pixel is a scale x scale block on the surface
    int offsetX, offsetY;        // top-left corner of the picture on the surface

    // Frame timing
    float step;             // animation frames for the next run
    int reportedScene;      // last playlist position whose start was reported
    double frameStart;      // when the current frame began (ms)
    double previousStart;   // when the frame before it began
    float previousTimeSync; // ms per animation frame of the previous frame's scene
    bool firstFrame;        // no frame drawn yet: the first step is 1
    bool nothingDrawn;      // the last frame had no scene to draw
    long framesDrawn;       // frames with a picture, counted as a capture counts them
    bool held;              // --hold-frame reached
    bool ended;             // the playlist ended
};
