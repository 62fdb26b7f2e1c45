// Multi-level lookup tables for the Layer III Huffman codes.
#include "audio/Layer3Huffman.h"

#include <cassert>

#include "audio/MpegTables.h"

namespace {
const int ROOT_BITS = 8; // first-level index width
const int SUB_BITS = 6;  // widest subtable index
} // namespace

const Layer3Huffman& Layer3Huffman::tables() {
    static const Layer3Huffman built;
    return built;
}

Layer3Huffman::Layer3Huffman() : used(0) {
    for (int t = 0; t < 34; t++) {
        const MpegTables::HuffTable& table = MpegTables::huff_tables[t];
        if (table.count == 0) {
            rootStart[t] = 0;
            rootWidth[t] = 0;
            continue;
        }
        int maxLen = 0;
        for (int i = 0; i < table.count; i++) {
            int len = MpegTables::huff_codes[table.first + i].len;
            maxLen = len > maxLen ? len : maxLen;
        }
        rootWidth[t] = maxLen < ROOT_BITS ? maxLen : ROOT_BITS;
        // tables 16..23 and 24..31 share their codes (only linbits differ): one lookup each
        int same = sameCodesAs(t);
        rootStart[t] = same >= 0 ? rootStart[same] : build(table.first, table.count, 0, 0, rootWidth[t]);
    }
    buildQuads();
}

// For every 10-bit window: the quadruple whose code starts it, with the sign bits that follow
// applied. Every window starts with some count1 code (the codes are complete and at most 6 bits).
void Layer3Huffman::buildQuads() {
    for (int select = 0; select < 2; select++) {
        const MpegTables::HuffTable& table = MpegTables::huff_tables[32 + select];
        for (unsigned window = 0; window < (1u << QUAD_BITS); window++) {
            Quad q = {{0, 0, 0, 0}, 0};
            for (int i = 0; i < table.count; i++) {
                const MpegTables::HuffCode& c = MpegTables::huff_codes[table.first + i];
                if ((window >> (QUAD_BITS - c.len)) != c.code)
                    continue;
                int used = c.len;
                for (int k = 0; k < 4; k++) {
                    int v = (c.x >> (3 - k)) & 1;
                    if (v) {
                        if ((window >> (QUAD_BITS - 1 - used)) & 1)
                            v = -v;
                        used++;
                    }
                    q.v[k] = (signed char)v;
                }
                q.bits = (unsigned char)used;
                break;
            }
            quadTable[select][window] = q;
        }
    }
}

const Layer3Huffman::Quad* Layer3Huffman::quads(int select) const {
    return quadTable[select & 1];
}

// An earlier table with exactly the same codes, or -1.
int Layer3Huffman::sameCodesAs(int table) const {
    const MpegTables::HuffTable& t = MpegTables::huff_tables[table];
    for (int other = 0; other < table; other++) {
        const MpegTables::HuffTable& o = MpegTables::huff_tables[other];
        if (o.count != t.count || o.count == 0)
            continue;
        bool equal = true;
        for (int i = 0; i < t.count && equal; i++) {
            const MpegTables::HuffCode& a = MpegTables::huff_codes[t.first + i];
            const MpegTables::HuffCode& b = MpegTables::huff_codes[o.first + i];
            equal = a.code == b.code && a.len == b.len && a.x == b.x && a.y == b.y;
        }
        if (equal)
            return other;
    }
    return -1;
}

// Fills a table of 2^width entries for the codes that begin with `prefix` (prefixBits long):
// codes that end within the width become leaves, longer ones get subtables.
int Layer3Huffman::build(int first, int count, int prefixBits, unsigned prefix, int width) {
    int start = used;
    int size = 1 << width;
    assert(used + size <= POOL_SIZE);
    used += size;
    for (int i = 0; i < size; i++)
        pool[start + i] = Entry{0, 0, INVALID};
    int levelEnd = prefixBits + width;
    for (int i = 0; i < count; i++) {
        const MpegTables::HuffCode& c = MpegTables::huff_codes[first + i];
        if (c.len <= prefixBits || (c.code >> (c.len - prefixBits)) != prefix)
            continue;
        unsigned rest = c.code & ((1u << (c.len - prefixBits)) - 1); // bits after the prefix
        if (c.len <= levelEnd) {
            int shift = levelEnd - c.len;
            unsigned from = rest << shift;
            for (unsigned k = 0; k < (1u << shift); k++)
                pool[start + from + k] =
                    Entry{(unsigned short)(c.x << 4 | c.y), (unsigned char)(c.len - prefixBits), LEAF};
        }
    }
    // Subtables for the index values that lead to longer codes
    for (int index = 0; index < size; index++) {
        if (pool[start + index].kind != INVALID)
            continue;
        unsigned longPrefix = (prefix << width) | (unsigned)index;
        int maxLen = 0;
        for (int i = 0; i < count; i++) {
            const MpegTables::HuffCode& c = MpegTables::huff_codes[first + i];
            if (c.len > levelEnd && (c.code >> (c.len - levelEnd)) == longPrefix)
                maxLen = c.len > maxLen ? c.len : maxLen;
        }
        if (maxLen == 0)
            continue; // no code starts this way
        int subWidth = maxLen - levelEnd;
        if (subWidth > SUB_BITS)
            subWidth = SUB_BITS;
        int sub = build(first, count, levelEnd, longPrefix, subWidth);
        pool[start + index] = Entry{(unsigned short)sub, (unsigned char)subWidth, LINK};
    }
    return start;
}

int Layer3Huffman::rootBits(int table) const {
    return rootWidth[table];
}

const Layer3Huffman::Entry* Layer3Huffman::root(int table) const {
    return pool + rootStart[table];
}

const Layer3Huffman::Entry* Layer3Huffman::entries() const {
    return pool;
}

int Layer3Huffman::linbits(int table) const {
    return MpegTables::huff_tables[table].linbits;
}
