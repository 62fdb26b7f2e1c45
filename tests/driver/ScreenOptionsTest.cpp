// Tests of the screen options: defaults, values read or refused, and the video mode.
#include "driver/DemoOptions.h"
#include "driver/FrameScaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds an argv the way a shell run would pass it and hands it to DemoOptions::parse. The list is
// taken by value, so inserting the program name leaves the caller's vector unchanged.
DemoOptions::Parsed parse(DemoOptions& options, std::vector<const char*> args) {
    // Puts a program name in front, as argv[0] of a real run, so the case's own arguments begin at
    // argv[1].
    args.insert(args.begin(), "demoplay");
    // The const_cast only matches parse's char** parameter; the strings are literals.
    return options.parse((int)args.size(), const_cast<char**>(args.data()));
}

} // namespace

// An empty command line must parse to OK and leave every value at its default.
TEST(ScreenOptions, DefaultsLeaveThePictureAsItWas) {
    DemoOptions options;
    ASSERT_EQ(parse(options, {}), DemoOptions::Parsed::OK);
    EXPECT_EQ(options.width, 640);
    EXPECT_EQ(options.height, 480);
    EXPECT_EQ(options.scale, 0); // the largest that fits
    EXPECT_EQ(options.maxFps, 60);
    EXPECT_EQ(options.threads, 0); // the machine's cores
}

TEST(ScreenOptions, ValuesAreReadOrRefusedWithStatusOne) {
    // Accepted cases must report width and height, which stay 640 x 480 unless --size is given.
    // Refused cases expect REFUSED_VALUE. For example, 800x700 is refused because 800 * 3 = 2400
    // differs from 700 * 4 = 2800. 316x237 is refused although 316 * 3 = 948 = 237 * 4, since
    // 320x240 is the smallest size accepted here.
    struct Case {
        std::vector<const char*> args;
        bool accepted;
        int width, height;
    } cases[] = {
        {{"--size", "1280x960"}, true, 1280, 960},
        {{"--size", "320x240"}, true, 320, 240},
        {{"--size", "3840x2880"}, true, 3840, 2880},
        {{"--size", "1920X1440"}, true, 1920, 1440},
        {{"--size", "800x700"}, false, 0, 0},   // not 4:3
        {{"--size", "1920x1080"}, false, 0, 0}, // 16:9
        {{"--size", "316x237"}, false, 0, 0},   // 4:3 but too small
        {{"--size", "4000x3000"}, false, 0, 0}, // too large
        {{"--size", "640x480x"}, false, 0, 0},
        {{"--size", "+640x480"}, false, 0, 0},
        {{"--size", "640"}, false, 0, 0},
        {{"--size"}, false, 0, 0},
        {{"--scale", "3"}, true, 640, 480},
        {{"--scale", "0"}, false, 0, 0},
        {{"--scale", "1.5"}, false, 0, 0},
        {{"--max-fps", "0"}, true, 640, 480},
        {{"--max-fps", "-1"}, false, 0, 0},
        {{"--threads", "3"}, true, 640, 480},
        {{"--threads", "0"}, false, 0, 0},
        {{"--video", "out.mkv"}, true, 640, 480},
        {{"--video", "out.avi"}, false, 0, 0},
        {{"--video", ".mp4"}, false, 0, 0},
        {{"--video"}, false, 0, 0},
        {{"--hold-frame", "900"}, true, 640, 480},
        {{"--hold-frame", "-1"}, false, 0, 0},
        {{"--hold-frame", "2.5"}, false, 0, 0},
    };
    for (const Case& c : cases) {
        // A lone "--size" has one element, so the ternary avoids reading args[1] past the end.
        SCOPED_TRACE(testing::Message() << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : ""));
        // A fresh DemoOptions for each case keeps values from an earlier case from leaking into
        // the next.
        DemoOptions options;
        EXPECT_EQ(parse(options, c.args), c.accepted ? DemoOptions::Parsed::OK : DemoOptions::Parsed::REFUSED_VALUE);
        if (c.accepted) {
            EXPECT_EQ(options.width, c.width);
            EXPECT_EQ(options.height, c.height);
        } else {
            // Only that some message exists is checked, not its wording.
            EXPECT_FALSE(options.error().empty());
        }
    }
}

TEST(ScreenOptions, VideoModeAndTheOtherValues) {
    DemoOptions options;
    // All options on one command line; --video switches the mode and keeps the path exactly as
    // given.
    ASSERT_EQ(parse(options, {"--video", "demo.mp4", "--fps", "30", "--size", "960x720", "--threads", "2", "--scale",
                              "2", "--max-fps", "30"}),
              DemoOptions::Parsed::OK);
    EXPECT_EQ(options.mode, DemoOptions::MODE_VIDEO);
    EXPECT_EQ(options.videoPath, "demo.mp4");
    EXPECT_EQ(options.fps, 30);
    EXPECT_EQ(options.width, 960);
    EXPECT_EQ(options.threads, 2);
    EXPECT_EQ(options.scale, 2);
    EXPECT_EQ(options.maxFps, 30);
}

// A 1920 x 1080 desktop less the decoration room takes the 640 x 480 picture twice; too small a screen none.
TEST(FrameScaler, FitScaleIsTheLargestWholeFactor) {
    // 1904 / 640 = 2 and 1016 / 480 = 2, so the factor is 2.
    EXPECT_EQ(2, FrameScaler::fitScale(1920 - 16, 1080 - 64, 640, 480));
    EXPECT_EQ(2, FrameScaler::fitScale(1920, 1080, 640, 480));
    EXPECT_EQ(1, FrameScaler::fitScale(1920, 1080, 1280, 960));
    EXPECT_EQ(3, FrameScaler::fitScale(3840, 2400, 1024, 768));
    // Width would allow 3840 / 1024 = 3, but height allows only 2160 / 768 = 2. The smaller whole
    // quotient wins.
    EXPECT_EQ(2, FrameScaler::fitScale(3840, 2160, 1024, 768));
    // The width fits once, but 400 / 480 = 0, so the picture does not fit at all.
    EXPECT_EQ(0, FrameScaler::fitScale(800, 400, 640, 480));
    EXPECT_EQ(0, FrameScaler::fitScale(0, 0, 640, 480));
}

// Every source pixel becomes a scale x scale block of exactly its colour; nothing outside the blocks is touched.
TEST(FrameScaler, EveryPixelBecomesABlockOfItsColour) {
    const int w = 5, h = 3;
    std::vector<unsigned int> frame(w * h);
    for (int i = 0; i < w * h; i++)
        frame[i] = 0x00010000u * (unsigned)i + 0x00000101u * (unsigned)(i + 7);
    for (int scale : {1, 2, 3, 4}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        // The 3 spare words per row must stay 0xFFFFFFFF. The byte pitch passed below is
        // pitchWords * 4, assuming a 4-byte unsigned int.
        const int pitchWords = w * scale + 3; // a pitch wider than the picture
        // One extra word past the last row works as a sentinel, checked after the loop for writes
        // beyond the picture.
        std::vector<unsigned int> out((size_t)pitchWords * h * scale + 1, 0xFFFFFFFFu);
        FrameScaler::copy(frame.data(), w, h, scale, reinterpret_cast<unsigned char*>(out.data()),
                          (size_t)pitchWords * 4);
        for (int y = 0; y < h * scale; y++)
            for (int x = 0; x < pitchWords; x++) {
                // Output (x, y) comes from source (x / scale, y / scale). With scale 3, (7, 4)
                // reads source (2, 1), which is frame[7].
                unsigned int expected = x < w * scale ? frame[(size_t)(y / scale) * w + x / scale] : 0xFFFFFFFFu;
                ASSERT_EQ(expected, out[(size_t)y * pitchWords + x]) << x << "," << y;
            }
        EXPECT_EQ(0xFFFFFFFFu, out.back());
    }
}

// A canvas stores R, G, B, A bytes: 0x00RRGGBB becomes RR GG BB FF, each pixel a scale x scale block.
TEST(FrameScaler, SwappedCopyWritesOpaqueRgbaBytes) {
    const unsigned int frame[2] = {0x00123456u, 0x00ABCDEFu};
    for (int scale : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        // Each row holds one spare pixel beyond the 2 * scale written, filled with 0x77 to show it
        // stays untouched.
        const size_t pitch = (size_t)(2 * scale + 1) * 4;
        std::vector<unsigned char> out(pitch * (size_t)scale, 0x77);
        FrameScaler::copySwapped(frame, 2, 1, scale, out.data(), pitch);
        for (int y = 0; y < scale; y++)
            for (int x = 0; x < 2 * scale + 1; x++) {
                const unsigned char* px = &out[(size_t)y * pitch + (size_t)x * 4];
                // With scale 3, columns 0 to 2 hold 12 34 56 FF and columns 3 to 5 hold AB CD EF
                // FF. Column 6 keeps its 0x77 filler.
                std::vector<unsigned char> expected = x >= 2 * scale ? std::vector<unsigned char>{0x77, 0x77, 0x77, 0x77}
                                                      : x < scale    ? std::vector<unsigned char>{0x12, 0x34, 0x56, 0xFF}
                                                                     : std::vector<unsigned char>{0xAB, 0xCD, 0xEF, 0xFF};
                EXPECT_EQ(expected, std::vector<unsigned char>(px, px + 4)) << x << "," << y;
            }
    }
}
