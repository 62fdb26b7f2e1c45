// Frame headers, the header buffer and the main-data ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "MpegTestSupport.h"
#include "audio/MpegBitstream.h"
#include "audio/MpegDecoder.h"

using namespace mpegtest;

namespace {

// A bitstream reading from a temporary file with the given bytes.
struct FileStream {
    // Members are built in declaration order, so scratch exists before path is taken from it. The
    // stream file is written in full before it is opened for the bitstream.
    explicit FileStream(const std::vector<unsigned char>& bytes) {
        path = scratch.path + "/stream.bit";
        writeFile(path, bytes);
        file = std::fopen(path.c_str(), "rb");
        bs.setFile(file);
        bs.reset();
    }
    // The destructor body runs before any member is destroyed, so the file is closed while scratch
    // still exists. file stays null when fopen failed, hence the check.
    ~FileStream() {
        if (file)
            std::fclose(file);
    }
    TempFolder scratch{"mpegtest"};
    std::string path;
    FILE* file = nullptr;
    MpegBitstream bs;
};

// Multiplying by the odd 7 makes the byte differ for any two positions less than 256 apart (i =
// 4094 gives 245, i = 4095 gives 252), so a read from a shifted ring position gets a different
// value.
unsigned char patternByte(int i) {
    return (unsigned char)(i * 7 + 3);
}

std::string fixture(const char* name) {
    return std::string(DEMOPLAY_SOURCE_DIR) + "/tests/audio/mpeg_fixtures/" + name;
}

} // namespace

TEST(MpegBitstream, getbitsZeroReturnsZeroAndKeepsPosition) {
    std::vector<unsigned char> bytes(16, 0xFF);
    FileStream s(bytes);
    ASSERT_EQ(MpegRead::Ok, s.bs.fillbfr(16));
    // data is the read position in bits. 13 sits three bits before the end of byte 1, so the 3-bit
    // read of 0xFF bytes yields 7 and lands exactly on 16.
    s.bs.data = 13;
    // A zero-width read must return 0 and leave data untouched.
    EXPECT_EQ(0u, s.bs.getbits(0));
    EXPECT_EQ(13, s.bs.data);
    EXPECT_EQ(0x7u, s.bs.getbits(3));
    EXPECT_EQ(16, s.bs.data);
}

// A read that starts near the ring's end must see the bytes that wrapped to its start, also
// after a later append that did not begin at position 0 (the mirror is refreshed every time).
struct WrapCase {
    // Bytes of the third fill that land past the ring's end, at ring positions 0 onward; its first
    // two bytes take positions 4094 and 4095.
    int wrapBytes;
    // Size of a fourth fill, which starts at ring position wrapBytes; 0 means none.
    int laterAppend;
    // Bit inside byte 4094 where the 20-bit read starts. It is at most 7, so the read ends within
    // bytes 4094 to 4097.
    int bitOffset;
    const char* why;
};
static const WrapCase kWraps[] = {
    {1, 0, 0, "one byte wrapped"},
    {1, 5, 3, "one byte wrapped, then an append that overwrote the mirrored bytes"},
    {2, 6, 7, "two bytes wrapped, then another append"},
    {8, 0, 5, "eight bytes wrapped: more than the mirror holds"},
    {0, 4, 1, "append ended exactly at the ring's end"},
};

TEST(MpegBitstream, getbitsAcrossRingEndReadsContiguousBytes) {
    for (const WrapCase& c : kWraps) {
        SCOPED_TRACE(c.why);
        std::vector<unsigned char> bytes(4096 + 64);
        for (size_t i = 0; i < bytes.size(); i++)
            bytes[i] = patternByte((int)i);
        FileStream s(bytes);
        // 4094 bytes (two appends: one takes at most 2048), then 2 + wrapBytes, then
        // laterAppend: file byte i sits at ring position i & 4095
        ASSERT_EQ(MpegRead::Ok, s.bs.fillbfr(2047));
        ASSERT_EQ(MpegRead::Ok, s.bs.fillbfr(2047));
        ASSERT_EQ(MpegRead::Ok, s.bs.fillbfr((unsigned)(2 + c.wrapBytes)));
        // append is the next ring write position: 4094 + 2 + wrapBytes bytes in, modulo 4096, so
        // 4097 & 4095 = 1 for one wrapped byte.
        EXPECT_EQ(c.wrapBytes, s.bs.append);
        if (c.laterAppend > 0) {
            ASSERT_EQ(MpegRead::Ok, s.bs.fillbfr((unsigned)c.laterAppend));
        }
        // 4094 * 8 = 32752 bits, the start of the ring's second-last byte.
        s.bs.data = 4094 * 8 + c.bitOffset;
        unsigned word =
            ((unsigned)bytes[4094] << 24) | ((unsigned)bytes[4095] << 16) | ((unsigned)bytes[4096] << 8) | bytes[4097];
        // Shifting left drops the bitOffset leading bits of the four bytes and >> 12 keeps the
        // next 20. For example, bitOffset 7 keeps bits 7 to 26 of word.
        unsigned expected = (word << c.bitOffset) >> 12;
        EXPECT_EQ(expected, s.bs.getbits(20));
        // The ring holds 4096 * 8 = 32768 bits, so the position wraps at 0x7FFF: offset 3 ends at
        // 32775, which masks to 7.
        EXPECT_EQ((4094 * 8 + c.bitOffset + 20) & 0x7FFF, s.bs.data);
    }
}

// layer is the header's raw two-bit code (2 for Layer II, 1 for Layer III, 3 for Layer I). The
// remaining numbers are checked only when rc is Ok.
struct HeaderCase {
    unsigned char b[4];
    MpegRead rc;
    int layer, kbps, hz, frameBytes, modeExtension;
    const char* why;
};
// Byte 2 0x90 is bitrate index 9 and rate index 0. For MPEG-1 Layer II that gives 144000 * 160 /
// 44100 = 522.4, truncated to 522, and 0x92 sets the padding bit for one byte more. Byte 3 holds
// mode in its top two bits and mode_extension in the next two (0x64: joint stereo, 2; 0xC0: single
// channel).
static const HeaderCase kHeaders[] = {
    {{0xFF, 0xFD, 0x90, 0x00}, MpegRead::Ok, 2, 160, 44100, 522, 0, "MPEG-1 Layer II, no CRC"},
    {{0xFF, 0xFB, 0x90, 0x64}, MpegRead::Ok, 1, 128, 44100, 417, 2, "MPEG-1 Layer III, joint stereo"},
    {{0xFF, 0xFB, 0x92, 0x30}, MpegRead::Ok, 1, 128, 44100, 418, 0, "stereo: mode_extension bits read as 0; padding"},
    {{0xFF, 0xF3, 0x84, 0xC0}, MpegRead::Ok, 1, 64, 24000, 192, 0, "lower sampling rate Layer III, 72000 x rate"},
    {{0xFF, 0xF5, 0x80, 0xC0}, MpegRead::Ok, 2, 64, 22050, 417, 0, "lower sampling rate Layer II, 144000 x rate"},
    {{0xFF, 0xFF, 0x90, 0x00}, MpegRead::LayerOne, 0, 0, 0, 0, 0, "Layer I without CRC is refused as Layer I"},
    {{0xFF, 0xFE, 0x90, 0x00}, MpegRead::LayerOne, 0, 0, 0, 0, 0, "Layer I with CRC"},
    {{0xFF, 0xFB, 0x00, 0x00}, MpegRead::FreeFormat, 0, 0, 0, 0, 0, "free format"},
    {{0xFF, 0xE3, 0x90, 0x00}, MpegRead::NonIso, 0, 0, 0, 0, 0, "MPEG 2.5 sync"},
    {{0xFF, 0xFB, 0xF0, 0x00}, MpegRead::EndOfFile, 0, 0, 0, 0, 0, "bitrate index 15 is no header"},
    {{0xFF, 0xFB, 0x9C, 0x00}, MpegRead::EndOfFile, 0, 0, 0, 0, 0, "sampling_frequency 3 is no header"},
    {{0xFF, 0xF9, 0x90, 0x00}, MpegRead::EndOfFile, 0, 0, 0, 0, 0, "layer 0 is no header"},
    {{0xFF, 0xFF, 0xFF, 0xFF}, MpegRead::EndOfFile, 0, 0, 0, 0, 0, "a run of 0xFF bytes is no header"},
};

TEST(MpegBitstream, gethdrParsesAndChecksHeaders) {
    for (const HeaderCase& c : kHeaders) {
        SCOPED_TRACE(c.why);
        std::vector<unsigned char> bytes(c.b, c.b + 4);
        FileStream s(bytes);
        AUDIO_HEADER h;
        // Filling with 0x5A keeps a field gethdr did not write from matching an expected 0 by
        // chance, as mode_extension for plain stereo would.
        std::memset(&h, 0x5A, sizeof(h));
        EXPECT_EQ(c.rc, s.bs.gethdr(&h));
        if (c.rc != MpegRead::Ok)
            continue;
        EXPECT_EQ(c.layer, h.layer);
        EXPECT_EQ(c.kbps, MpegBitstream::bitrate(&h));
        EXPECT_EQ(c.hz, MpegBitstream::sampleRate(&h));
        EXPECT_EQ(c.frameBytes, MpegBitstream::frameLength(&h));
        EXPECT_EQ(c.modeExtension, h.mode_extension);
    }
}

TEST(MpegBitstream, gethdrSkipsLeadingZerosAndFindsHeader) {
    std::vector<unsigned char> bytes(1000, 0);
    const unsigned char header[4] = {0xFF, 0xFD, 0x90, 0x00};
    bytes.insert(bytes.end(), header, header + 4);
    FileStream s(bytes);
    AUDIO_HEADER h;
    ASSERT_EQ(MpegRead::Ok, s.bs.gethdr(&h));
    EXPECT_EQ(2, h.layer);
    // 1004 is the 1000 skipped zero bytes plus the four header bytes.
    EXPECT_EQ(1004, s.bs.bytesRead);
}

struct MessageCase {
    MpegRead code;
    const char* text;
};
// EndOfFile and Ok print nothing; each round captures stderr, where the text goes.
static const MessageCase kMessages[] = {
    {MpegRead::ReadError, "error reading mpeg bitstream. exiting.\n"},
    {MpegRead::NonIso, "this is a file in MPEG 2.5 format, which is not defined\nby ISO/MPEG. It is \"a special "
                       "Fraunhofer format\".\ntonbox does not support this format. sorry.\n"},
    {MpegRead::LayerOne, "ISO/MPEG layer 1 is not supported by tonbox (yet).\n"},
    {MpegRead::FreeFormat, "free format bitstreams are not supported. sorry.\n"},
    {MpegRead::EndOfFile, ""},
    {MpegRead::Ok, ""},
};

TEST(MpegBitstream, reportHeaderErrorPrintsTheDecodersWords) {
    MpegBitstream bs;
    for (const MessageCase& c : kMessages) {
        SCOPED_TRACE((int)c.code);
        testing::internal::CaptureStderr();
        bs.report_header_error(c.code);
        EXPECT_EQ(c.text, testing::internal::GetCapturedStderr());
    }
    // With output at 0 the same call prints nothing, so output gates the message.
    bs.output = 0;
    testing::internal::CaptureStderr();
    bs.report_header_error(MpegRead::LayerOne);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST(MpegBitstream, getinfoReadsSideInformationFields) {
    // MPEG-1 single channel: main_data_begin 300, private 5, scfsi 1010, then two granules
    BitWriter w;
    // ID 1, layer 1 and mode 3 below make this MPEG-1 Layer III single channel: 9 + 5 + 4 bits,
    // then two granules of 59 bits each, 136 bits = 17 bytes in all.
    w.put(300, 9);
    w.put(0, 5);
    w.put(0xA, 4);
    for (int gr = 0; gr < 2; gr++) {
        w.put(1234 + gr, 12); // part2_3_length
        w.put(200, 9);        // big_values
        w.put(150, 8);        // global_gain
        w.put(7, 4);          // scalefac_compress
        w.put(1, 1);          // window_switching_flag
        w.put(2, 2);          // block_type
        // With window switching only two table_select fields and three subblock gains follow, and
        // no region counts.
        w.put(1, 1);          // mixed_block_flag
        w.put(13, 5);
        w.put(24, 5); // table_select 0, 1
        w.put(1, 3);
        w.put(2, 3);
        w.put(7, 3); // subblock_gain
        w.put(1, 1);
        w.put(0, 1);
        w.put(1, 1); // preflag, scalefac_scale, count1table_select
    }
    ASSERT_EQ(17u, w.bytes.size());
    FileStream s(w.bytes);
    AUDIO_HEADER h;
    // si is left uncleared, so the 0 expected for table_select[2] has to come from getinfo.
    std::memset(&h, 0, sizeof(h));
    h.ID = 1;
    h.layer = 1;
    h.mode = 3;
    SIDE_INFO si;
    ASSERT_EQ(MpegRead::Ok, s.bs.getinfo(&h, &si));
    EXPECT_EQ(2, MpegBitstream::granules(&h));
    EXPECT_EQ(300, si.main_data_begin);
    // scfsi 0xA = 1010: band 0 gets 1, band 3 gets 0.
    EXPECT_EQ(1, si.scfsi[0][0]);
    EXPECT_EQ(0, si.scfsi[0][3]);
    // gr[1][0] is the second granule of channel 0, where part2_3_length was written as 1234 + 1.
    const GRANULE_INFO& g = si.gr[1][0];
    EXPECT_EQ(1235, g.part2_3_length);
    EXPECT_EQ(200, g.big_values);
    EXPECT_EQ(2, g.block_type);
    EXPECT_EQ(24, g.table_select[1]);
    EXPECT_EQ(0, g.table_select[2]);
    EXPECT_EQ(7, g.subblock_gain[2]);
    EXPECT_EQ(1, g.count1table_select);
}

// An ID3v2 tag whose contents look like a frame header is skipped by its stated size.
TEST(MpegBitstream, id3v2TagIsSkippedBySize) {
    std::vector<unsigned char> stream = readFile(fixture("l2_48k_stereo_192.mp2"));
    ASSERT_FALSE(stream.empty());
    // 'ID3', version 3.0, no flags, then a four-byte size whose last byte makes the tag body 40
    // bytes. The first eight stream bytes put a real frame header inside the body, so a decoder
    // that looked for sync there would pick it up and the samples would differ.
    std::vector<unsigned char> tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 40};
    for (int i = 0; i < 40; i++)
        tagged.push_back(i < 8 ? stream[(size_t)i] : 0xAA); // a header and junk inside the tag
    tagged.insert(tagged.end(), stream.begin(), stream.end());
    TempFolder scratch("mpegtest");
    std::string dir = scratch.path;
    Decoded plain = decodeBytes(stream, dir);
    Decoded withTag = decodeBytes(tagged, dir);
    EXPECT_EQ(0, withTag.exitStatus);
    EXPECT_EQ(plain.samples, withTag.samples);
}

TEST(MpegBitstream, runOfFFBytesBeforeStreamIsSkipped) {
    std::vector<unsigned char> stream = readFile(fixture("l2_48k_stereo_192.mp2"));
    // Each 0xFF run carries sync bits but bitrate index 15, which gethdr refuses as a header; the
    // output must still equal the unpadded stream's.
    std::vector<unsigned char> padded(64 + stream.size(), 0xFF);
    std::copy(stream.begin(), stream.end(), padded.begin() + 64);
    TempFolder scratch("mpegtest");
    std::string dir = scratch.path;
    EXPECT_EQ(decodeBytes(stream, dir).samples, decodeBytes(padded, dir).samples);
}

TEST(MpegBitstream, streamCutInsideFrameEndsWithoutMessage) {
    std::vector<unsigned char> stream = readFile(fixture("l2_48k_stereo_192.mp2"));
    // 192 kbit/s at 48 kHz: 576-byte frames; cut in the middle of the third
    stream.resize(2 * 576 + 300);
    TempFolder scratch("mpegtest");
    std::string dir = scratch.path;
    testing::internal::CaptureStderr();
    Decoded d = decodeBytes(stream, dir);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ(0, d.exitStatus);
    // Two whole frames of 1152 sample frames in stereo give 4608 samples; the partial third frame
    // adds nothing.
    EXPECT_EQ(2u * 1152 * 2, d.samples.size());
}

// How a stream ends: the result says why, and once it has ended nothing more is read.
TEST(MpegBitstream, streamEndSaysWhyAndReadsNothingMore) {
    struct EndCase {
        std::vector<unsigned char> bytes;
        MpegDecoder::FrameResult result;
        int frames;
        const char* why;
    };
    std::vector<unsigned char> cut = readFile(fixture("l2_48k_stereo_192.mp2"));
    cut.resize(2 * 576 + 300); // 576-byte frames: cut in the middle of the third
    // 0xFF 0xFF is sync, MPEG-1, layer code 3 (Layer I), no CRC.
    std::vector<unsigned char> layer1 = {0xFF, 0xFF, 0x94, 0x00};
    layer1.resize(384, 0);
    // 0x04 puts bitrate index 0 in the header, the free-format code.
    std::vector<unsigned char> freeFormat = {0xFF, 0xFD, 0x04, 0x00};
    freeFormat.resize(400, 0);
    const EndCase cases[] = {
        {cut, MpegDecoder::FrameResult::EndOfStream, 2, "a frame cut by the end of the file"},
        {layer1, MpegDecoder::FrameResult::Unsupported, 0, "Layer I"},
        {freeFormat, MpegDecoder::FrameResult::Unsupported, 0, "free format"},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.why);
        FileStream s(c.bytes);
        MpegDecoder decoder;
        decoder.setMessages(false);
        ASSERT_TRUE(decoder.open(s.path.c_str()));
        MpegDecoder::FrameResult result;
        while ((result = decoder.decodeFrame()) == MpegDecoder::FrameResult::Ok) {
        }
        EXPECT_EQ(c.result, result);
        // A second call after the end must repeat the same result, and no samples may remain in
        // the frame.
        EXPECT_EQ(c.result, decoder.decodeFrame());
        EXPECT_EQ(0, decoder.frameSampleFrames());
        EXPECT_EQ(c.frames, decoder.getFramesDecoded());
    }
}

// A folder opens for reading but cannot be read.
TEST(MpegBitstream, unreadableStreamIsAReadError) {
    TempFolder scratch("mpegtest");
    MpegDecoder decoder;
    decoder.setMessages(false);
    // open therefore succeeds, and the failure shows only at the first decodeFrame.
    ASSERT_TRUE(decoder.open(scratch.path.c_str()));
    EXPECT_EQ(MpegDecoder::FrameResult::ReadError, decoder.decodeFrame());
}
