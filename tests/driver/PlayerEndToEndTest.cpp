// The player as a user runs it: the bundled sample demo captured headless,
// played with SDL's dummy video and disk audio drivers, and shown in a real X
// window under Xvfb. Each test works on a copy of data/ in a scratch folder.

#include <gtest/gtest.h>

#include <cmath>

#include "EndToEndSupport.h"

using namespace endtoend;

namespace {

// The preview range of a scene file: frames |first| + |last|.
float sceneFrames(const std::string& lws) {
    std::vector<std::string> w = words(readFile(lws));
    float first = 0, last = 0;
    for (size_t i = 0; i + 1 < w.size(); i++) {
        if (w[i] == "FirstFrame" || w[i] == "PreviewFirstFrame")
            first = std::stof(w[i + 1]);
        if (w[i] == "LastFrame" || w[i] == "PreviewLastFrame")
            last = std::stof(w[i + 1]);
    }
    return std::fabs(first) + std::fabs(last);
}

} // namespace

TEST(PlayerEndToEnd, CaptureIsCompleteAndDeterministic) {
    const int fps = 10;
    std::string a = demoCopy("capture_a");
    RunResult first = run(a, kPlayer + " --capture out --fps " + std::to_string(fps));
    ASSERT_EQ(first.status, 0) << first.output;

    // Scene names are printed once loaded, in playlist order.
    std::vector<std::string> playlist = words(readFile(a + "/data/scene.txt"));
    std::vector<std::string> out = lines(first.output);
    size_t at = 0;
    for (const std::string& name : playlist) {
        while (at < out.size() && out[at] != name)
            at++;
        EXPECT_LT(at, out.size()) << "scene name not printed in order: " << name;
    }

    // Frames per scene follow from the animation length and the time-sync value:
    // the first frame of the program steps 1.0, the first frame of a later scene
    // steps with the previous scene's value, then the scene's own value.
    std::vector<std::string> sync = words(readFile(a + "/data/scenetimesync.txt"));
    auto syncOf = [&](const std::string& scene) {
        for (size_t i = 0; i + 1 < sync.size(); i += 2)
            if (sync[i] == scene)
                return std::stof(sync[i + 1]);
        return 50.0f;
    };
    std::vector<std::string> index = lines(readFile(a + "/out/scenes.txt"));
    ASSERT_EQ(index.size(), playlist.size());
    const float ms = 1000.0f / fps;
    float stepIn = 1.0f;
    long total = 0;
    for (size_t k = 0; k < playlist.size(); k++) {
        float frames = sceneFrames(a + "/data/Scene/" + playlist[k] + ".lws");
        float own = ms / syncOf(playlist[k]);
        float time = 0.0f;
        long count = 0;
        float step = stepIn;
        do {
            time += step;
            step = own;
            count++;
        } while (time < frames - 1.0f);
        stepIn = own;
        std::vector<std::string> rec = words(index[k]);
        ASSERT_EQ(rec.size(), 3u) << index[k];
        EXPECT_EQ(rec[0], playlist[k]);
        EXPECT_EQ(std::stol(rec[1]), total);
        EXPECT_EQ(std::stol(rec[2]), count) << playlist[k];
        total += count;
    }
    struct stat st;
    char name[64];
    std::snprintf(name, sizeof name, "/out/frame_%06ld.png", total - 1);
    EXPECT_EQ(stat((a + name).c_str(), &st), 0) << "last frame missing";
    std::snprintf(name, sizeof name, "/out/frame_%06ld.png", total);
    EXPECT_NE(stat((a + name).c_str(), &st), 0) << "a frame too many";
    EXPECT_GT(readFile(a + "/out/soundtrack.wav").size(), 44u);

    // A second capture from fresh data gives identical files.
    std::string b = demoCopy("capture_b");
    RunResult second = run(b, kPlayer + " --capture out --fps " + std::to_string(fps));
    ASSERT_EQ(second.status, 0) << second.output;
    RunResult diff = run(a, "diff -rq out '" + b + "/out'");
    EXPECT_EQ(diff.status, 0) << diff.output;
}

TEST(PlayerEndToEnd, CaptureOfASceneThatNeverEndsStopsAtTheLimit) {
    std::string dir = demoCopy("capture_limit");
    writeFile(dir + "/data/Scene/nocamera.lws", "LWSC\n1\n"); // a scene without camera
    writeFile(dir + "/data/scene.txt", "nocamera\n");
    RunResult r = run(dir, kPlayer + " --capture out --fps 5 --max-seconds 2");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("nocamera"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("no camera"), std::string::npos) << r.output;
    struct stat st;
    EXPECT_EQ(stat((dir + "/out/frame_000009.png").c_str(), &st), 0) << "frames written so far are kept";
}

TEST(PlayerEndToEnd, PlaysToTheEndWithDummyVideoAndDiskAudio) {
    std::string dir = demoCopy("window_dummy");
    // Ten times the speed keeps the run short; the order of scenes is unchanged.
    std::vector<std::string> playlist = words(readFile(dir + "/data/scene.txt"));
    std::string sync;
    for (const std::string& scene : playlist)
        sync += scene + " 4\n";
    writeFile(dir + "/data/scenetimesync.txt", sync);
    RunResult r = run(dir, "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=audio.raw "
                           "SDL_DISKAUDIODELAY=0 timeout 600 " +
                               kPlayer);
    EXPECT_EQ(r.status, 0) << r.output;
    size_t at = 0;
    for (const std::string& name : playlist) {
        at = r.output.find(name + "\n", at);
        EXPECT_NE(at, std::string::npos) << name << " not printed in order:\n" << r.output;
    }
}

TEST(PlayerEndToEnd, WindowUnderXvfbShowsTheFrameAndEndsOnEscape) {
    if (!haveProgram("Xvfb") || !haveProgram("xdotool") || !haveProgram("import") || !haveProgram("xdpyinfo"))
        GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing";
    struct Case {
        const char* colour;
        const char* expected;
    } cases[] = {{"255 0 0", "255,0,0"}, {"0 0 255", "0,0,255"}, {"0 255 0", "0,255,0"}};
    std::string dir = demoCopy("window_xvfb");
    std::string display = ":" + std::to_string(90 + getpid() % 50);
    std::string xvfb = "Xvfb " + display + " -screen 0 800x600x24 -nolisten tcp -noreset >/dev/null 2>&1 & echo $!";
    RunResult server = run(dir, xvfb);
    ASSERT_FALSE(server.output.empty());
    // The server is stopped however the test ends.
    struct ServerGuard {
        std::string pid;
        ~ServerGuard() { run(".", "kill " + pid + " 2>/dev/null"); }
    } guard{server.output.substr(0, server.output.find_first_of("\r\n"))};
    const std::string waitForServer = "for i in $(seq 1 100); do xdpyinfo -display " + display +
                                      " >/dev/null 2>&1 && echo ready && break; sleep 0.1; done";
    for (const Case& c : cases) {
        RunResult ready = run(dir, waitForServer);
        ASSERT_NE(ready.output.find("ready"), std::string::npos) << "Xvfb is not answering";
        // A scene file with nothing but its header has no camera: it clears to its background and never ends.
        writeFile(dir + "/data/Scene/flat.lws", "LWSC\n3\n");
        writeFile(dir + "/data/scene.txt", "flat\n");
        writeFile(dir + "/data/scenebackground.txt", std::string("flat ") + c.colour + "\n");
        std::string env = "DISPLAY=" + display + " SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null ";
        std::string pixel = "convert shot.png -crop 1x1+200+200 -depth 8 txt:- | tail -1";
        // Screenshots are taken until the frame shows (a busy machine may take a while to draw it).
        std::string script = env + kPlayer +
                             " & pid=$!; "
                             "for i in $(seq 1 100); do " +
                             env +
                             "xdotool search --name demoplay >/dev/null 2>&1 && break; sleep 0.1; done; "
                             "for i in $(seq 1 50); do " +
                             env + "import -window root shot.png; " + pixel + " | grep -q '(" + c.expected +
                             ")' && break; sleep 0.2; done; " + pixel +
                             "; "
                             "size=$(" +
                             env +
                             "xdotool search --name demoplay getwindowgeometry 2>/dev/null | grep Geometry); "
                             "echo \"$size\"; " +
                             env +
                             "xdotool search --name demoplay windowfocus --sync key Escape >/dev/null 2>&1; "
                             "for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done; "
                             "kill $pid 2>/dev/null; wait $pid; echo exit=$?";
        RunResult r = run(dir, script);
        EXPECT_NE(r.output.find("Geometry: 640x480"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("exit=0"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(std::string("(") + c.expected + ")"), std::string::npos)
            << c.colour << ": " << r.output;
    }
}
