// The compiled decoding tables against the plain-data tables they were generated from, and
// landmark entries that hold on any machine.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/Layer2Decoder.h"
#include "audio/Layer3Huffman.h"
#include "audio/MpegBitstream.h"
#include "audio/MpegTables.h"
#include "TestData.h"

namespace {

std::string tablesDir() {
    return testdata::path("mpeg/tables");
}

// Number rows of a table file (comment lines skipped); empty when the file is missing.
std::vector<std::vector<std::string>> rows(const std::string& name) {
    // If the file cannot be opened, the first getline fails and the result stays empty, which the
    // callers catch with ASSERT_FALSE(empty()) or a size check.
    std::vector<std::vector<std::string>> out;
    std::ifstream in(tablesDir() + "/" + name);
    std::string line;
    while (std::getline(in, line)) {
        // Blank and '#' lines are dropped, so a row's index counts data rows only.
        if (line.empty() || line[0] == '#')
            continue;
        std::stringstream ss(line);
        std::vector<std::string> words;
        std::string w;
        while (ss >> w)
            words.push_back(w);
        out.push_back(words);
    }
    return out;
}

// Walks the lookup tables with the code's bits, as the decoder does.
bool lookup(int table, unsigned code, int len, int* value, int* used) {
    const Layer3Huffman& huff = Layer3Huffman::tables();
    // The walk starts at the table's root level, which is indexed by rootBits(table) bits.
    const Layer3Huffman::Entry* level = huff.root(table);
    int width = huff.rootBits(table);
    int consumed = 0;
    for (;;) {
        // the next `width` bits of the code, zero-extended past its end
        unsigned index = 0;
        for (int i = 0; i < width; i++) {
            // Bits are taken most significant first, and positions past len read as 0. For
            // example, with code 0b101, len 3 and width 4, the bits are 1,0,1,0, which gives index
            // 10.
            int bit = consumed + i < len ? (int)((code >> (len - 1 - consumed - i)) & 1) : 0;
            index = index << 1 | (unsigned)bit;
        }
        Layer3Huffman::Entry e = level[index];
        // A LINK means the whole index was prefix. So consumed grows by the full width, and the
        // next level, at entries() + payload, is read with e.bits bits.
        if (e.kind == Layer3Huffman::LINK) {
            consumed += width;
            level = huff.entries() + e.payload;
            width = e.bits;
            continue;
        }
        // Any kind other than LINK or LEAF ends the walk as a failure.
        if (e.kind != Layer3Huffman::LEAF)
            return false;
        *value = e.payload;
        *used = consumed + e.bits;
        return true;
    }
}

} // namespace

TEST(MpegTables, landmarkEntries) {
    EXPECT_EQ(384, MpegTables::t_bitrate[1][1][14]); // MPEG-1 Layer II, index 14
    EXPECT_EQ(320, MpegTables::t_bitrate[1][2][14]); // MPEG-1 Layer III
    EXPECT_EQ(8, MpegTables::t_bitrate[0][2][1]);    // lower rates, Layer III
    EXPECT_EQ(44100, MpegTables::t_sampling_frequency[3]);
    EXPECT_EQ(16000, MpegTables::t_sampling_frequency[2]);
    EXPECT_EQ(27, MpegTables::l2_sblimit[0]);
    EXPECT_EQ(30, MpegTables::l2_sblimit[1]);
    EXPECT_EQ(8, MpegTables::l2_sblimit[2]);
    EXPECT_EQ(12, MpegTables::l2_sblimit[3]);
    EXPECT_EQ(30, MpegTables::l2_sblimit[4]);
    EXPECT_DOUBLE_EQ(2.0, MpegTables::l2_scalefactor[0]);
    EXPECT_DOUBLE_EQ(1.0, MpegTables::l2_scalefactor[3]);
    EXPECT_DOUBLE_EQ(0.0, MpegTables::l2_scalefactor[63]);
    EXPECT_EQ(418, MpegTables::sfb_long[0][21]);
    EXPECT_EQ(576, MpegTables::sfb_long[5][22]);
    EXPECT_EQ(192, MpegTables::sfb_short[3][13]);
    EXPECT_EQ(3, MpegTables::pretab[17]);
    EXPECT_EQ(0, MpegTables::synth_window_65536[0]);
    EXPECT_EQ(75038, MpegTables::synth_window_65536[256]); // 1.144989014 * 65536
    EXPECT_EQ(13, MpegTables::huff_tables[31].linbits);
}

// Every code of every Huffman table leads, bit by bit, to its own values after its own length.
TEST(MpegTables, huffmanLookupFindsEveryCode) {
    // Every one of the 34 table indices is walked, each over its codes from first to first +
    // count.
    for (int t = 0; t < 34; t++) {
        SCOPED_TRACE(t);
        const MpegTables::HuffTable& table = MpegTables::huff_tables[t];
        for (int i = 0; i < table.count; i++) {
            const MpegTables::HuffCode& c = MpegTables::huff_codes[table.first + i];
            int value = -1, used = -1;
            ASSERT_TRUE(lookup(t, c.code, c.len, &value, &used));
            EXPECT_EQ(c.len, used);
            // The leaf value packs x above the low four bits and y below them. For example, x = 3
            // and y = 5 give 0x35 = 53.
            EXPECT_EQ((c.x << 4) | c.y, value);
        }
    }
}

TEST(MpegTables, generatedTablesMatchDataFiles) {
    SKIP_WITHOUT_TESTDATA("mpeg/tables");
    ASSERT_FALSE(rows("bitrates_kbps.txt").empty());
    for (const auto& r : rows("bitrates_kbps.txt")) {
        // Column 0 "1" picks the first index 1 and anything else picks 0. The 1-based layer column
        // is stored at layer - 1, and columns 2 to 16 hold the 15 bitrate indices.
        int id = r[0] == "1" ? 1 : 0;
        int layer = std::stoi(r[1]);
        for (int k = 0; k < 15; k++)
            EXPECT_EQ(std::stoi(r[2 + k]), MpegTables::t_bitrate[id][layer - 1][k]);
    }
    static const char* const allocFiles[5] = {"l2_alloc_a.txt", "l2_alloc_b.txt", "l2_alloc_c.txt", "l2_alloc_d.txt",
                                              "l2_alloc_lsf.txt"};
    for (int t = 0; t < 5; t++) {
        auto rs = rows(allocFiles[t]);
        // Each allocation file has one row per subband, so its row count must equal that table's
        // subband limit.
        EXPECT_EQ((int)rs.size(), MpegTables::l2_sblimit[t]);
        for (const auto& r : rs) {
            int sb = std::stoi(r[0]);
            EXPECT_EQ(std::stoi(r[1]), MpegTables::l2_alloc[t][sb].nbal);
            // Column 1 is nbal, and every column from 2 on is the next entry of steps.
            for (size_t k = 2; k < r.size(); k++)
                EXPECT_EQ(std::stoi(r[k]), MpegTables::l2_alloc[t][sb].steps[k - 2]);
        }
    }
    auto sf = rows("l2_scalefactors.txt");
    // Only 63 scalefactors are in the file, with the value in column 2. Index 63 is checked to be
    // 0.0 in landmarkEntries.
    ASSERT_EQ(63u, sf.size());
    for (int i = 0; i < 63; i++)
        EXPECT_DOUBLE_EQ(std::stod(sf[(size_t)i][2]), MpegTables::l2_scalefactor[i]);
    auto win = rows("synthesis_window_D.txt");
    ASSERT_EQ(512u, win.size());
    // Column 1 holds the window value already scaled to an integer, so the comparison is exact.
    for (int i = 0; i < 512; i++)
        EXPECT_EQ(std::stoi(win[(size_t)i][1]), MpegTables::synth_window_65536[i]);
    // Only tables 0 to 31 have data files here, although 34 are walked above.
    for (int t = 0; t < 32; t++) {
        char name[32];
        std::snprintf(name, sizeof(name), "l3_huffman_%02d.txt", t);
        auto rs = rows(name);
        ASSERT_EQ(rs.size(), (size_t)MpegTables::huff_tables[t].count);
        for (size_t i = 0; i < rs.size(); i++) {
            const MpegTables::HuffCode& c = MpegTables::huff_codes[MpegTables::huff_tables[t].first + (int)i];
            EXPECT_EQ(std::stoi(rs[i][0]), c.x);
            EXPECT_EQ(std::stoi(rs[i][1]), c.y);
            EXPECT_EQ(std::stoi(rs[i][2]), c.len);
            // The code column is written in binary digits, so "1011" parses to 11.
            EXPECT_EQ(std::stoul(rs[i][3], nullptr, 2), c.code);
        }
    }
}

// The Layer II table choice against l2_alloc_select.txt for every combination the decoder
// accepts; the rest (e.g. two channels at 16 kbit/s each) have no table.
TEST(MpegTables, layer2TableChoiceMatchesSelectionFile) {
    SKIP_WITHOUT_TESTDATA("mpeg/tables");
    auto rs = rows("l2_alloc_select.txt");
    ASSERT_FALSE(rs.empty());
    int checked = 0;
    for (const auto& r : rs) {
        SCOPED_TRACE(r[1] + " Hz, " + r[2] + " channels, " + r[4] + " kbit/s");
        AUDIO_HEADER h = {};
        h.ID = r[0] == "1" ? 1 : 0;
        h.layer = 2;
        int hz = std::stoi(r[1]);
        // The Hz column is mapped back to the index used by sampling_frequency. A rate not in the
        // row leaves it at 0 from the zeroed header.
        static const int rates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
        for (int i = 0; i < 3; i++)
            if (rates[h.ID][i] == hz)
                h.sampling_frequency = i;
        // Channel column "1" becomes mode 3, and any other value becomes mode 0.
        h.mode = r[2] == "1" ? 3 : 0;
        h.bitrate_index = std::stoi(r[3]);
        int perChannel = std::stoi(r[5]);
        // Only ID 1 rows are limited: their per-channel rate must be 32, 48 or 56 to 192, and
        // otherwise selectTable must return -1. ID 0 rows are always accepted.
        bool allowed = h.ID == 0 || perChannel == 32 || perChannel == 48 || (perChannel >= 56 && perChannel <= 192);
        int table = Layer2Decoder::selectTable(&h);
        if (!allowed) {
            EXPECT_EQ(-1, table);
            continue;
        }
        static const char* const names[5] = {"A", "B", "C", "D", "LSF"};
        ASSERT_GE(table, 0);
        // The table index names the expected column-6 entry, and column 7 is its subband limit.
        EXPECT_EQ(r[6], names[table]);
        EXPECT_EQ(std::stoi(r[7]), MpegTables::l2_sblimit[table]);
        checked++;
    }
    // This requires more than 100 accepted rows, so a short file or a header that is always
    // rejected cannot pass without checking anything.
    EXPECT_GT(checked, 100);
}
