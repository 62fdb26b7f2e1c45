// The player on today's screens and archives, as a user runs it: a scaled window and a real full screen under
// a 1920 x 1080 Xvfb, captures on several threads and at a larger size, and the video export through ffmpeg.
// Pictures are checked against the player's own capture with ImageMagick and ffprobe.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "EndToEndSupport.h"

using namespace endtoend;

namespace {

// Every scene of the copy runs at the given milliseconds per animation frame.
void setTimeSync(const std::string& dir, const std::string& milliseconds) {
    std::string sync;
    for (const std::string& scene : words(readFile(dir + "/data/scene.txt")))
        sync += scene + " " + milliseconds + "\n";
    writeFile(dir + "/data/scenetimesync.txt", sync);
}

// The number ImageMagick's compare prints for a metric (AE: differing pixels; RMSE: the normalised value).
double compareImages(const std::string& dir, const std::string& metric, const std::string& a, const std::string& b) {
    RunResult r = run(dir, "compare -metric " + metric + " '" + a + "' '" + b + "' null: 2>&1");
    std::string text = r.output;
    size_t open = text.find('(');
    if (metric == "RMSE" && open != std::string::npos)
        return std::atof(text.c_str() + open + 1);
    return text.empty() ? -1.0 : std::atof(text.c_str());
}

std::string ffprobe(const std::string& dir, const std::string& file, const std::string& entries) {
    return run(dir, "ffprobe -v error " + entries + " -of default=noprint_wrappers=1 '" + file + "'").output;
}

long countFrames(const std::string& dir, const std::string& folder) {
    return std::atol(run(dir, "ls " + folder + " | grep -c '^frame_'").output.c_str());
}

} // namespace

// With a clock of 10^12 ms per animation frame the picture stops at animation time 1.0 from the second
// frame on, so the window can be compared with the capture's frame 1.
TEST(ScreensEndToEnd, WindowAndFullScreenShowTheFrameScaledInBlocks) {
    if (!haveProgram("Xvfb") || !haveProgram("xdotool") || !haveProgram("import") || !haveProgram("xdpyinfo"))
        GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing";
    std::string dir = demoCopy("screens_window");
    setTimeSync(dir, "1000000000000");
    RunResult reference = run(dir, kPlayer + " --capture ref --fps 60 --max-seconds 0.03");
    ASSERT_TRUE(run(dir, "test -f ref/frame_000001.png && echo yes").output.find("yes") == 0) << reference.output;

    XvfbServer server("1920x1080x24", 7);
    struct Case {
        const char* arguments;
        const char* geometry; // the window's size
        const char* picture;  // where the picture lies on the screen: WxH+X+Y
        int scale;
    } cases[] = {
        {"", "WIDTH=1280\nHEIGHT=960", "1280x960+0+0", 2},
        {"--scale 1", "WIDTH=640\nHEIGHT=480", "640x480+0+0", 1},
        {"-fullscreen", "WIDTH=1920\nHEIGHT=1080", "1280x960+320+60", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ASSERT_TRUE(server.ready()) << "Xvfb is not answering";
        const std::string env = "DISPLAY=" + server.display + " SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null ";
        const std::string scale = std::to_string(100 / c.scale) + "%";
        // Screenshots until the picture, cut out and sampled down, is the capture's frame (the first frame
        // drawn is the animation's frame 0, and a busy machine may take a while).
        std::string script =
            env + kPlayer + " " + c.arguments +
            " >/dev/null 2>&1 & pid=$!; "
            "for i in $(seq 1 100); do " +
            env +
            "xdotool search --name demoplay >/dev/null 2>&1 && break; sleep 0.1; done; "
            "for i in $(seq 1 50); do " +
            env +
            "import -window root shot.png; "
            "convert shot.png -crop " +
            c.picture +
            " +repage picture.png; "
            "convert picture.png -sample " +
            scale +
            " small.png; "
            "compare -metric AE small.png ref/frame_000001.png null: 2>/dev/null && break; sleep 0.2; done; " +
            env + "xdotool search --name demoplay getwindowgeometry --shell; " + env +
            "xdotool search --name demoplay windowfocus --sync key Escape >/dev/null 2>&1; "
            "for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done; "
            "kill $pid 2>/dev/null; wait $pid; echo exit=$?";
        RunResult r = run(dir, script);
        EXPECT_NE(r.output.find(c.geometry), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("exit=0"), std::string::npos) << r.output;
        // The picture sampled down is the frame, and sampled up again it is the picture: every frame pixel is
        // a block of exactly its colour.
        EXPECT_EQ(0.0, compareImages(dir, "AE", "small.png", "ref/frame_000001.png"));
        run(dir, "convert small.png -sample " + std::to_string(100 * c.scale) + "% big.png");
        EXPECT_EQ(0.0, compareImages(dir, "AE", "big.png", "picture.png"));
        if (std::string(c.arguments) == "-fullscreen") {
            // Black around the picture: the screen with the picture painted black is black.
            RunResult border = run(dir, "convert shot.png -fill black -draw 'rectangle 320,60 1599,1019' "
                                        "-format '%[max]' info:");
            EXPECT_EQ("0", border.output) << "the border is not black";
        }
    }
}

TEST(ScreensEndToEnd, CapturesAreTheSameOnEveryThreadCountAndCloseAtTwiceTheSize) {
    std::string dir = demoCopy("screens_threads");
    setTimeSync(dir, "8"); // about six seconds of demo
    for (const char* threads : {"1", "2", "3"}) {
        RunResult r = run(dir, kPlayer + " --capture t" + threads + " --fps 10 --threads " + threads);
        ASSERT_EQ(r.status, 0) << r.output;
    }
    EXPECT_GT(countFrames(dir, "t1"), 20);
    EXPECT_EQ(run(dir, "diff -r t1 t2").status, 0);
    EXPECT_EQ(run(dir, "diff -r t1 t3").status, 0);

    RunResult large = run(dir, kPlayer + " --capture big --fps 10 --size 1280x960");
    ASSERT_EQ(large.status, 0) << large.output;
    ASSERT_EQ(countFrames(dir, "big"), countFrames(dir, "t1"));
    if (!haveProgram("convert"))
        GTEST_SKIP() << "ImageMagick missing";
    EXPECT_EQ(run(dir, "identify -format '%wx%h' big/frame_000000.png").output, "1280x960");
    // Each 2 x 2 block averaged (ImageMagick's -scale 50%) against the 640 x 480 frame: the same scene, drawn
    // more finely, so close but not equal. The measure is ImageMagick's normalised RMSE over all channels.
    for (const char* frame : {"frame_000005.png", "frame_000020.png"}) {
        SCOPED_TRACE(frame);
        run(dir, std::string("convert big/") + frame + " -scale 50% half.png");
        double difference = compareImages(dir, "RMSE", "half.png", std::string("t1/") + frame);
        EXPECT_GT(difference, 0.0);
        EXPECT_LT(difference, 0.08);
    }

    RunResult refused = run(dir, kPlayer + " --capture never --size 1000x700");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("--size needs WxH"), std::string::npos) << refused.output;
    EXPECT_NE(run(dir, "test -e never").status, 0) << "a refused size did work";
}

TEST(ScreensEndToEnd, VideoHoldsTheCapturesFramesAndSound) {
    if (!haveProgram("ffmpeg") || !haveProgram("ffprobe"))
        GTEST_SKIP() << "ffmpeg missing";
    std::string dir = demoCopy("screens_video");
    setTimeSync(dir, "8");
    RunResult capture = run(dir, kPlayer + " --capture cap --fps 10");
    ASSERT_EQ(capture.status, 0) << capture.output;
    RunResult video = run(dir, kPlayer + " --video demo.mp4 --fps 10");
    ASSERT_EQ(video.status, 0) << video.output;

    const long frames = countFrames(dir, "cap");
    EXPECT_EQ(ffprobe(dir, "demo.mp4", "-select_streams v -show_entries stream=codec_name,pix_fmt,nb_frames"),
              "codec_name=h264\npix_fmt=yuv420p\nnb_frames=" + std::to_string(frames) + "\n");
    EXPECT_EQ(ffprobe(dir, "demo.mp4", "-select_streams a -show_entries stream=codec_name"), "codec_name=aac\n");
    const double duration =
        std::atof(ffprobe(dir, "demo.mp4", "-select_streams v -show_entries stream=duration").substr(9).c_str());
    EXPECT_NEAR(duration, frames / 10.0, 0.001);
    const double total = std::atof(ffprobe(dir, "demo.mp4", "-show_entries format=duration").substr(9).c_str());
    EXPECT_NEAR(total, frames / 10.0, 0.05); // the sound ends with the pictures, give or take one AAC frame

    // Frame 20 of the video is the capture's frame 20 up to the lossy encoding.
    run(dir, "ffmpeg -v error -i demo.mp4 -vf 'select=eq(n\\,20)' -frames:v 1 decoded.png");
    double difference = compareImages(dir, "RMSE", "decoded.png", "cap/frame_000020.png");
    EXPECT_GE(difference, 0.0);
    EXPECT_LT(difference, 0.05);
}

TEST(ScreensEndToEnd, VideoWithoutOrWithAFailingFfmpegLeavesNoFile) {
    std::string dir = demoCopy("screens_video_fail");
    setTimeSync(dir, "8");
    RunResult missing = run(dir, "PATH=/nonexistent " + kPlayer + " --video demo.mp4");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("--video needs ffmpeg"), std::string::npos) << missing.output;
    const std::string firstScene = words(readFile(dir + "/data/scene.txt")).at(0);
    EXPECT_EQ(missing.output.find(firstScene), std::string::npos) << "scenes were loaded: " << missing.output;

    // An encoder that takes some frames and fails, and one that closes its input at once without a word.
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"head -c 2000000 >/dev/null; echo 'encoder broke: no space left' >&2; exit 1", "encoder broke: no space left"},
        {"exit 0", "exited before taking every frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        run(dir, "rm -rf fake && mkdir fake");
        writeFile(dir + "/fake/ffmpeg", std::string("#!/bin/sh\n") + c.script + "\n");
        run(dir, "chmod +x fake/ffmpeg");
        RunResult r = run(dir, "PATH=\"$PWD/fake:$PATH\" " + kPlayer + " --video demo.mp4");
        EXPECT_NE(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("no video written"), std::string::npos) << r.output;
        EXPECT_EQ(run(dir, "ls | grep demo").output, "") << "a file was left behind";
    }

    RunResult wrongName = run(dir, kPlayer + " --video demo.avi");
    EXPECT_EQ(wrongName.status, 1);
    EXPECT_NE(wrongName.output.find(".mp4, .mkv or .mov"), std::string::npos) << wrongName.output;
}
