// Layer III: main data from the reservoir, scale factors, Huffman data, requantisation,
// stereo processing, reordering, alias reduction, IMDCT and synthesis.
#include "audio/Layer3Decoder.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "audio/Layer3Huffman.h"
#include "audio/MpegDecoder.h"
#include "audio/MpegTables.h"

namespace {

const int ILLEGAL_IS = -1; // marks a line without an intensity position

// Tables computed once: |is|^(4/3), the four fractional powers of two, IMDCT cosines and windows.
struct Layer3Tables {
    // 15 + 8191 + 1 entries: a value of 15 plus the largest 13-bit linbits escape
    float t_43[8207];
    float pow2frac[4]; // 2^(k/4)
    // The 18-point DCT-IV of the long IMDCT as two 9-point transforms (see imdctLong):
    // rows [p][n], n padded to 12 so the n loops run in fours
    alignas(16) float dctEven[9][12]; // cos(pi p (2n + 1) / 18)
    alignas(16) float dctOdd[9][12];  // cos(pi (2p + 1)(2n + 1) / 36)
    float dctPost[18];                // 1 / (2 cos(pi (2n + 1) / 72))
    float imdctShort[12][6];          // cos(pi/24 (2i + 7)(2k + 1))
    float window[4][36];              // block types 0, 1, 2 (first 12), 3
    float cs[8], ca[8];               // alias-reduction butterflies
    float lsfRatio[2][16];            // ID 0 intensity: io^k, io = 2^-1/4 or 2^-1/2
    float isLeft[7], isRight[7];      // ID 1 intensity: tan(p pi/12) split into L and R

    Layer3Tables() {
        for (int i = 0; i < 8207; i++)
            t_43[i] = (float)std::pow((double)i, 4.0 / 3.0);
        for (int k = 0; k < 4; k++)
            pow2frac[k] = (float)std::pow(2.0, k / 4.0);
        for (int p = 0; p < 9; p++)
            for (int n = 0; n < 12; n++) {
                dctEven[p][n] = n < 9 ? (float)std::cos(M_PI * p * (2 * n + 1) / 18.0) : 0.0f;
                dctOdd[p][n] = n < 9 ? (float)std::cos(M_PI * (2 * p + 1) * (2 * n + 1) / 36.0) : 0.0f;
            }
        for (int n = 0; n < 18; n++)
            dctPost[n] = (float)(0.5 / std::cos(M_PI * (2 * n + 1) / 72.0));
        for (int i = 0; i < 12; i++)
            for (int k = 0; k < 6; k++)
                imdctShort[i][k] = (float)std::cos(M_PI / 24.0 * (2 * i + 7) * (2 * k + 1));
        for (int i = 0; i < 36; i++) {
            double longWin = std::sin(M_PI / 36.0 * (i + 0.5));
            window[0][i] = (float)longWin;
            // start block: long rise, flat, short fall, zeros
            if (i < 18)
                window[1][i] = (float)longWin;
            else if (i < 24)
                window[1][i] = 1.0f;
            else if (i < 30)
                window[1][i] = (float)std::sin(M_PI / 12.0 * (i - 18 + 0.5));
            else
                window[1][i] = 0.0f;
            // stop block: zeros, short rise, flat, long fall
            if (i < 6)
                window[3][i] = 0.0f;
            else if (i < 12)
                window[3][i] = (float)std::sin(M_PI / 12.0 * (i - 6 + 0.5));
            else if (i < 18)
                window[3][i] = 1.0f;
            else
                window[3][i] = (float)longWin;
            window[2][i] = i < 12 ? (float)std::sin(M_PI / 12.0 * (i + 0.5)) : 0.0f;
        }
        static const double c[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
        for (int i = 0; i < 8; i++) {
            double sq = std::sqrt(1.0 + c[i] * c[i]);
            cs[i] = (float)(1.0 / sq);
            ca[i] = (float)(c[i] / sq);
        }
        for (int k = 0; k < 16; k++) {
            lsfRatio[0][k] = (float)std::pow(2.0, -0.25 * k);
            lsfRatio[1][k] = (float)std::pow(2.0, -0.5 * k);
        }
        for (int p = 0; p < 7; p++) {
            if (p == 6) { // tan(pi/2): everything to the left
                isLeft[p] = 1.0f;
                isRight[p] = 0.0f;
                continue;
            }
            double ratio = std::tan(p * M_PI / 12.0);
            isLeft[p] = (float)(ratio / (1.0 + ratio));
            isRight[p] = (float)(1.0 / (1.0 + ratio));
        }
    }
};

const Layer3Tables& tables() {
    static const Layer3Tables t;
    return t;
}

inline unsigned readWord(const unsigned char* p) {
    return ((unsigned)p[0] << 24) | ((unsigned)p[1] << 16) | ((unsigned)p[2] << 8) | (unsigned)p[3];
}

// 2^(x/4) for any integer x: floor division keeps negative exponents right.
inline float gainPower(int x) {
    return std::ldexp(tables().pow2frac[x & 3], x >> 2);
}

} // namespace

Layer3Decoder::Layer3Decoder() : owner(nullptr), f_bdirty(1), bclean_bytes(0) {
    std::memset(&si, 0, sizeof(si));
    reset();
}

void Layer3Decoder::attach(MpegDecoder* o) {
    owner = o;
}

void Layer3Decoder::reset() {
    f_bdirty = 1;
    bclean_bytes = 0;
    reservoirBytes = 0;
    sfreq = 0;
    std::memset(scalefac_l, 0, sizeof(scalefac_l));
    std::memset(scalefac_s, 0, sizeof(scalefac_s));
    std::memset(is, 0, sizeof(is));
    std::memset(xr, 0, sizeof(xr));
    std::memset(s, 0, sizeof(s));
    std::memset(res, 0, sizeof(res));
    non_zero[0] = non_zero[1] = 0;
    big_lines[0] = big_lines[1] = 0;
    no_of_imdcts[0] = no_of_imdcts[1] = 32;
    std::memset(mainData, 0, sizeof(mainData));
    reader.bytes = mainData;
    reader.pos = 0;
    reader.limit = 0;
}

void Layer3Decoder::dropReservoir() {
    reservoirBytes = 0;
}

unsigned Layer3Decoder::readBits(int n) {
    if (n <= 0)
        return 0;
    // positions past the limit read the zero padding behind the copied main data
    int pos = reader.pos < reader.limit ? reader.pos : reader.limit;
    unsigned word = readWord(reader.bytes + (pos >> 3)) << (pos & 7);
    reader.pos += n;
    return word >> (32 - n);
}

MpegRead Layer3Decoder::layer3_frame(AUDIO_HEADER* h) {
    MpegBitstream& bs = owner->getBitstream();
    int channels = h->mode == 3 ? 1 : 2;
    MpegRead read = bs.getinfo(h, &si);
    if (read != MpegRead::Ok)
        return read;
    int granules = MpegBitstream::granules(h);
    int sideBytes = 4 + (h->protection_bit == 0 ? 2 : 0) + MpegBitstream::sideInfoLength(h);
    int mainBytes = MpegBitstream::frameLength(h) - sideBytes;
    if (mainBytes < 0)
        mainBytes = 0;

    // Start-up: frames whose main data began before the stream are stored, not decoded.
    if (f_bdirty) {
        if (bclean_bytes < si.main_data_begin) {
            read = bs.fillbfr((unsigned)mainBytes);
            if (read != MpegRead::Ok)
                return read;
            bclean_bytes += mainBytes;
            reservoirBytes += mainBytes;
            return MpegRead::Ok;
        }
        f_bdirty = 0;
        bclean_bytes = 0;
    }
    // Mended: main_data_begin beyond the bytes seen (a corrupt frame, or one after a Layer II
    // frame emptied the ring) used to decode stale ring bytes. Such a frame is skipped like
    // a start-up frame.
    bool missingData = si.main_data_begin > reservoirBytes;

    int start = (bs.append - si.main_data_begin) & (MpegBitstream::RING_SIZE - 1);
    bs.data = start * 8;
    read = bs.fillbfr((unsigned)mainBytes);
    if (read != MpegRead::Ok)
        return read;
    reservoirBytes += mainBytes;
    if (reservoirBytes > MpegBitstream::RING_SIZE)
        reservoirBytes = MpegBitstream::RING_SIZE;
    if (missingData)
        return MpegRead::Ok;

    // A linear copy of this frame's main data, followed by zeros: reads past it give 0 bits.
    int total = si.main_data_begin + mainBytes;
    int first = MpegBitstream::RING_SIZE - start;
    if (first > total)
        first = total;
    std::memcpy(mainData, bs.buffer + start, (size_t)first);
    std::memcpy(mainData + first, bs.buffer, (size_t)(total - first));
    std::memset(mainData + total, 0, 16);
    reader.bytes = mainData;
    reader.pos = 0;
    reader.limit = total * 8;

    sfreq = (h->ID == 1 ? 0 : 3) + h->sampling_frequency;
    for (int gr = 0; gr < granules; gr++)
        decodeGranule(h, gr, channels);
    bs.data = (start * 8 + reader.pos) & 0x7FFF;
    return MpegRead::Ok;
}

void Layer3Decoder::decodeGranule(const AUDIO_HEADER* h, int gr, int channels) {
    for (int ch = 0; ch < channels; ch++) {
        const GRANULE_INFO& g = si.gr[gr][ch];
        int part2start = reader.pos;
        int end = part2start + g.part2_3_length;
        if (end > reader.limit)
            end = reader.limit; // part2_3_length past the data we hold
        decode_scalefactors(h, gr, ch);
        decode_huffman_data(gr, ch, end);
        reader.pos = end; // stuffing skipped, overruns taken back
    }
    for (int ch = 0; ch < channels; ch++)
        requantize(gr, ch);
    bool joint = channels == 2 && h->mode == 1 && h->mode_extension != 0;
    if (joint)
        stereo(h, gr);
    short* pcm = owner->nextGranule(channels);
    for (int ch = 0; ch < channels; ch++) {
        reorderShort(gr, ch);
        antialias(gr, ch, joint);
        imdct(gr, ch, joint);
        owner->getSynthesis().synthesizeGranule(ch, res, pcm + ch, channels);
    }
}

void Layer3Decoder::decode_scalefactors(const AUDIO_HEADER* h, int gr, int ch) {
    GRANULE_INFO& g = si.gr[gr][ch];
    if (h->ID == 0) {
        decodeLsfScalefactors(h, gr, ch);
        return;
    }
    int slen1 = MpegTables::slen[g.scalefac_compress & 15][0];
    int slen2 = MpegTables::slen[g.scalefac_compress & 15][1];
    if (g.window_switching_flag && g.block_type == 2) {
        int sfb = 0;
        if (g.mixed_block_flag) {
            for (sfb = 0; sfb < 8; sfb++)
                scalefac_l[ch][sfb] = (int)readBits(slen1);
            sfb = 3;
        }
        for (; sfb < 12; sfb++)
            for (int w = 0; w < 3; w++)
                scalefac_s[ch][sfb][w] = (int)readBits(sfb < 6 ? slen1 : slen2);
        for (int w = 0; w < 3; w++)
            scalefac_s[ch][12][w] = 0;
        return;
    }
    // scfsi: granule 1 may reuse granule 0's factors per band group (long blocks only)
    static const int groupStart[5] = {0, 6, 11, 16, 21};
    for (int group = 0; group < 4; group++) {
        if (gr == 1 && si.scfsi[ch][group])
            continue;
        int bits = group < 2 ? slen1 : slen2;
        for (int sfb = groupStart[group]; sfb < groupStart[group + 1]; sfb++)
            scalefac_l[ch][sfb] = (int)readBits(bits);
    }
    scalefac_l[ch][21] = 0;
}

// Lower sampling rates: the 9-bit scalefac_compress gives four partitions of scale factors,
// each with its own width; the right channel of an intensity-stereo frame has its own rule.
void Layer3Decoder::decodeLsfScalefactors(const AUDIO_HEADER* h, int gr, int ch) {
    GRANULE_INFO& g = si.gr[gr][ch];
    int sfc = g.scalefac_compress;
    int slen[4] = {0, 0, 0, 0};
    int rule;
    bool intensityRight = ch == 1 && h->mode == 1 && (h->mode_extension & 1);
    if (!intensityRight) {
        if (sfc < 400) {
            slen[0] = (sfc >> 4) / 5;
            slen[1] = (sfc >> 4) % 5;
            slen[2] = (sfc & 15) >> 2;
            slen[3] = sfc & 3;
            rule = 0;
        } else if (sfc < 500) {
            sfc -= 400;
            slen[0] = (sfc >> 2) / 5;
            slen[1] = (sfc >> 2) % 5;
            slen[2] = sfc & 3;
            rule = 1;
        } else {
            sfc -= 500;
            slen[0] = sfc / 3;
            slen[1] = sfc % 3;
            rule = 2;
        }
        g.preflag = g.scalefac_compress >= 500 ? 1 : 0;
    } else {
        int isc = sfc >> 1;
        if (isc < 180) {
            slen[0] = isc / 36;
            slen[1] = (isc % 36) / 6;
            slen[2] = (isc % 36) % 6;
            rule = 3;
        } else if (isc < 244) {
            isc -= 180;
            slen[0] = (isc % 64) >> 4;
            slen[1] = (isc % 16) >> 2;
            slen[2] = isc % 4;
            rule = 4;
        } else {
            isc -= 244;
            slen[0] = isc / 3;
            slen[1] = isc % 3;
            rule = 5;
        }
        g.preflag = 0;
    }
    int kind = (g.window_switching_flag && g.block_type == 2) ? (g.mixed_block_flag ? 2 : 1) : 0;
    int k = 0; // scale factor number within the granule
    for (int part = 0; part < 4; part++) {
        int count = MpegTables::nr_of_sfb_block[rule][kind][part];
        int illegal = (1 << slen[part]) - 1; // the position that means "no intensity"
        for (int i = 0; i < count; i++, k++) {
            int value = (int)readBits(slen[part]);
            if (kind == 0) {
                scalefac_l[ch][k] = value;
                is_max_l[k] = illegal;
            } else if (kind == 2 && k < 6) {
                scalefac_l[ch][k] = value;
                is_max_l[k] = illegal;
            } else {
                int n = kind == 2 ? k - 6 + 9 : k; // mixed blocks: short bands from 3 on
                scalefac_s[ch][n / 3][n % 3] = value;
                is_max_s[n / 3] = illegal;
            }
        }
    }
    // bands without scale factors
    if (kind == 0) {
        for (; k < 22; k++)
            scalefac_l[ch][k] = 0;
    } else {
        for (int w = 0; w < 3; w++)
            scalefac_s[ch][12][w] = 0;
    }
}

// 64 bits from bit position pos, left-aligned; 57 of them are valid. The main data copy has
// 16 zero bytes behind it, and positions are held at the limit, so the read stays inside.
static inline uint64_t peek64(const unsigned char* bytes, int pos) {
    uint64_t word;
    std::memcpy(&word, bytes + (pos >> 3), sizeof(word));
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    word = __builtin_bswap64(word); // the stream is big-endian
#endif
    return word << (pos & 7);
}

// One big-values region: pairs of lines [from, to) with one table. A pair takes at most
// 19 + 2 * (13 + 1) = 47 bits: code, then x linbits, x sign, y linbits, y sign, all from
// one 64-bit window.
void Layer3Decoder::decodePairs(int ch, int from, int to, int table) {
    int* out = is[ch];
    const Layer3Huffman& huff = Layer3Huffman::tables();
    int width = huff.rootBits(table);
    if (width == 0) { // tables 0, 4 and 14 carry no codes
        for (int i = from; i < to; i++)
            out[i] = 0;
        return;
    }
    const Layer3Huffman::Entry* pool = huff.entries();
    const Layer3Huffman::Entry* rootTable = huff.root(table);
    int linbits = huff.linbits(table);
    const unsigned char* bytes = reader.bytes;
    int limit = reader.limit;
    int position = reader.pos; // kept in a register for the whole region
    for (int i = from; i < to; i += 2) {
        uint64_t window = peek64(bytes, position < limit ? position : limit);
        const Layer3Huffman::Entry* level = rootTable;
        int bits = width;
        int used = 0;
        Layer3Huffman::Entry e;
        for (;;) {
            e = level[(window << used) >> (64 - bits)];
            if (e.kind != Layer3Huffman::LINK)
                break;
            used += bits;
            level = pool + e.payload;
            bits = e.bits;
        }
        int x = 0, y = 0;
        if (e.kind == Layer3Huffman::LEAF) {
            used += e.bits;
            x = e.payload >> 4;
            y = e.payload & 15;
        } else {
            reportBadCode();
        }
        // escape, then sign (a sign bit only follows a non-zero value), for x and then y;
        // the signs are applied without branches: v = (v ^ -s) + s negates when s is 1
        if (linbits && x == 15) {
            x += (int)((window << used) >> (64 - linbits));
            used += linbits;
        }
        int hasSign = x != 0;
        int sign = (int)((window << used) >> 63) & hasSign;
        used += hasSign;
        x = (x ^ -sign) + sign;
        if (linbits && y == 15) {
            y += (int)((window << used) >> (64 - linbits));
            used += linbits;
        }
        hasSign = y != 0;
        sign = (int)((window << used) >> 63) & hasSign;
        used += hasSign;
        y = (y ^ -sign) + sign;
        position += used;
        out[i] = x;
        out[i + 1] = y;
    }
    reader.pos = position;
}

void Layer3Decoder::reportBadCode() {
    if (owner->getBitstream().output)
        std::fprintf(stderr, "h_cue clobbered. this is a bug. blip.\n"); // the decoder's own words, kept as written
}

void Layer3Decoder::decode_huffman_data(int gr, int ch, int endBit) {
    const GRANULE_INFO& g = si.gr[gr][ch];
    const short* longBands = MpegTables::sfb_long[sfreq];
    // big_values and the region boundaries are held to the 576 lines and the band table
    int bigEnd = g.big_values * 2;
    if (bigEnd > 576)
        bigEnd = 576;
    int region1, region2;
    if (g.window_switching_flag) {
        region1 = g.block_type == 2 ? 36 : longBands[8];
        region2 = 576;
    } else {
        int a = g.region0_count + 1;
        int b = g.region0_count + g.region1_count + 2;
        region1 = longBands[a < 22 ? a : 22];
        region2 = longBands[b < 22 ? b : 22];
    }
    if (region1 > bigEnd)
        region1 = bigEnd;
    if (region2 > bigEnd)
        region2 = bigEnd;
    if (region2 < region1)
        region2 = region1;
    decodePairs(ch, 0, region1, g.table_select[0]);
    decodePairs(ch, region1, region2, g.table_select[1]);
    decodePairs(ch, region2, bigEnd, g.table_select[2]);

    // count1 quadruples until the granule's bits are used; a quadruple that runs past them
    // is taken back, and decoding never passes line 576. One lookup gives code and signs.
    const Layer3Huffman::Quad* quads = Layer3Huffman::tables().quads(g.count1table_select);
    int* out = is[ch];
    int i = bigEnd;
    // Up to five quadruples (10 bits at most each) come from one 64-bit window of 57 valid bits.
    bool ended = false;
    int position = reader.pos;
    while (!ended && i < 576 && position < endBit) {
        uint64_t window = peek64(reader.bytes, position < reader.limit ? position : reader.limit);
        for (int n = 0; n < 5 && i < 576 && position < endBit; n++) {
            const Layer3Huffman::Quad& q = quads[window >> (64 - Layer3Huffman::QUAD_BITS)];
            window <<= q.bits;
            position += q.bits;
            if (position > endBit) {
                ended = true;
                break;
            }
            out[i] = q.v[0];
            out[i + 1] = q.v[1];
            out[i + 2] = q.v[2];
            out[i + 3] = q.v[3];
            i += 4;
        }
    }
    reader.pos = position;
    if (i > 576)
        i = 576;
    non_zero[ch] = i;
    big_lines[ch] = bigEnd;
    for (int k = i; k < 578; k++)
        out[k] = 0;
}

// Lines [from, to) of one band: sign * |v|^(4/3) * gain. The count1 lines (from bigEnd on)
// hold only -1, 0 and 1, whose power is the value itself: that loop has no table reads and
// runs four lines per step.
static void requantizeLines(const int* values, float* out, int from, int to, int bigEnd, float gain, const float* t43) {
    int split = bigEnd < from ? from : (bigEnd > to ? to : bigEnd);
    for (int line = from; line < split; line++) {
        int v = values[line];
        float m = t43[v < 0 ? -v : v] * gain;
        out[line] = v < 0 ? -m : m;
    }
    for (int line = split; line < to; line++)
        out[line] = (float)values[line] * gain;
}

void Layer3Decoder::requantize(int gr, int ch) {
    const GRANULE_INFO& g = si.gr[gr][ch];
    const Layer3Tables& t = tables();
    const int* values = is[ch];
    float* out = xr[ch];
    int count = non_zero[ch];
    int bigEnd = big_lines[ch];
    int shift = 1 + g.scalefac_scale;
    int base = g.global_gain - 210;
    const short* longBands = MpegTables::sfb_long[sfreq];
    const short* shortBands = MpegTables::sfb_short[sfreq];

    int line = 0;
    int longEnd = 576; // lines requantised with long-block factors
    if (g.window_switching_flag && g.block_type == 2)
        longEnd = g.mixed_block_flag ? 36 : 0;
    int longStop = longEnd < count ? longEnd : count;
    for (int sfb = 0; sfb < 22 && line < longStop; sfb++) {
        int bandEnd = longBands[sfb + 1] < longStop ? longBands[sfb + 1] : longStop;
        int sf = scalefac_l[ch][sfb] + (g.preflag ? MpegTables::pretab[sfb] : 0);
        requantizeLines(values, out, line, bandEnd, bigEnd, gainPower(base - (sf << shift)), t.t_43);
        line = bandEnd;
    }
    if (longEnd < 576) {
        for (int sfb = longEnd == 0 ? 0 : 3; sfb < 13 && line < count; sfb++) {
            int width = shortBands[sfb + 1] - shortBands[sfb];
            for (int w = 0; w < 3 && line < count; w++) {
                int x = base - 8 * g.subblock_gain[w] - (scalefac_s[ch][sfb][w] << shift);
                int bandEnd = line + width < count ? line + width : count;
                requantizeLines(values, out, line, bandEnd, bigEnd, gainPower(x), t.t_43);
                line = bandEnd;
            }
        }
    }
    for (; line < 576; line++)
        out[line] = 0.0f;
}

// Mid/side and intensity stereo on the unreordered spectrum. Lines get an intensity
// position only above the last non-zero line of the right channel (per window for short
// blocks); the others are mid/side lines when mid/side is on.
void Layer3Decoder::stereo(const AUDIO_HEADER* h, int gr) {
    bool ms = (h->mode_extension & 2) != 0;
    bool intensity = (h->mode_extension & 1) != 0;
    for (int i = 0; i < 576; i++)
        isPos[i] = ILLEGAL_IS;
    if (intensity)
        intensityPositions(h, gr, isPos);

    const Layer3Tables& t = tables();
    float* left = xr[0];
    float* right = xr[1];
    const float invSqrt2 = 0.70710678118654752f;
    int lsfScale = si.gr[gr][1].scalefac_compress & 1;
    for (int i = 0; i < 576; i++) {
        int p = isPos[i];
        if (p == ILLEGAL_IS) {
            if (ms) {
                float m = left[i], sd = right[i];
                left[i] = (m + sd) * invSqrt2;
                right[i] = (m - sd) * invSqrt2;
            }
            continue;
        }
        float v = left[i];
        if (h->ID == 1) {
            left[i] = v * t.isLeft[p];
            right[i] = v * t.isRight[p];
        } else if (p == 0) {
            right[i] = v;
        } else if (p & 1) {
            left[i] = v * t.lsfRatio[lsfScale][(p + 1) >> 1];
            right[i] = v;
        } else {
            right[i] = v * t.lsfRatio[lsfScale][p >> 1];
        }
    }
}

// The top band (long 21, short 12) carries no scale factor. When the band below it is in the
// intensity region, it takes that band's decision (a position, or none). Otherwise, for the
// lower sampling rates, it is still an intensity band, with position 0 (both channels equal);
// for ID 1 it stays a mid/side or plain stereo band. l3-test45 and l3-test46 pin this down.
static int topBandPosition(bool lsf, bool bandBelowInRegion, int positionBelow) {
    if (bandBelowInRegion)
        return positionBelow;
    return lsf ? 0 : ILLEGAL_IS;
}

// Fills isPos with the intensity position of every line in the intensity region.
void Layer3Decoder::intensityPositions(const AUDIO_HEADER* h, int gr, int* isPos) {
    const GRANULE_INFO& g = si.gr[gr][0];
    const int* right = is[1];
    const short* longBands = MpegTables::sfb_long[sfreq];
    const short* shortBands = MpegTables::sfb_short[sfreq];
    bool lsf = h->ID == 0;

    // position of a band's scale factor, or ILLEGAL_IS when it means "no intensity"
    auto legalLong = [&](int sfb) {
        int p = scalefac_l[1][sfb];
        int limit = lsf ? is_max_l[sfb] : 7;
        return p >= limit ? ILLEGAL_IS : p;
    };
    auto legalShort = [&](int sfb, int w) {
        int p = scalefac_s[1][sfb][w];
        int limit = lsf ? is_max_s[sfb] : 7;
        return p >= limit ? ILLEGAL_IS : p;
    };

    if (g.window_switching_flag && g.block_type == 2) {
        int firstShort = g.mixed_block_flag ? 3 : 0;
        int maxStart = 0;
        for (int w = 0; w < 3; w++) {
            // last band of window w with a non-zero right-channel line
            int lastBand = firstShort - 1;
            for (int sfb = 12; sfb >= firstShort && lastBand == firstShort - 1; sfb--) {
                int width = shortBands[sfb + 1] - shortBands[sfb];
                int from = 3 * shortBands[sfb] + w * width;
                for (int j = width - 1; j >= 0; j--)
                    if (right[from + j] != 0) {
                        lastBand = sfb;
                        break;
                    }
            }
            int startBand = lastBand + 1;
            if (startBand > maxStart)
                maxStart = startBand;
            int previous = ILLEGAL_IS;
            for (int sfb = startBand; sfb < 13; sfb++) {
                int width = shortBands[sfb + 1] - shortBands[sfb];
                int from = 3 * shortBands[sfb] + w * width;
                int p = sfb < 12 ? legalShort(sfb, w) : topBandPosition(lsf, startBand < 12, previous);
                previous = p;
                for (int j = 0; j < width; j++)
                    isPos[from + j] = p;
            }
        }
        if (g.mixed_block_flag && maxStart <= 3) {
            int longBandsInMixed = lsf ? 6 : 8;
            int last = -1;
            for (int i = 35; i >= 0; i--)
                if (right[i] != 0) {
                    last = i;
                    break;
                }
            int sfb = 0;
            while (sfb < longBandsInMixed && longBands[sfb + 1] <= last)
                sfb++;
            if (last >= 0)
                sfb++;
            for (; sfb < longBandsInMixed; sfb++) {
                int p = legalLong(sfb);
                for (int i = longBands[sfb]; i < longBands[sfb + 1]; i++)
                    isPos[i] = p;
            }
        }
        return;
    }

    int last = -1;
    for (int i = 575; i >= 0; i--)
        if (right[i] != 0) {
            last = i;
            break;
        }
    int sfb = 0;
    if (last >= 0) {
        while (longBands[sfb + 1] <= last)
            sfb++;
        sfb++; // first band above the last non-zero line
    }
    int startBand = sfb;
    int previous = ILLEGAL_IS;
    for (; sfb < 22; sfb++) {
        int p = sfb < 21 ? legalLong(sfb) : topBandPosition(lsf, startBand < 21, previous);
        previous = p;
        for (int i = longBands[sfb]; i < longBands[sfb + 1]; i++)
            isPos[i] = p;
    }
}

// Short blocks: band by band, the three windows' lines are interleaved into frequency order
// (line j of window w goes to 3j + w), which the short IMDCT reads.
void Layer3Decoder::reorderShort(int gr, int ch) {
    const GRANULE_INFO& g = si.gr[gr][ch];
    if (!(g.window_switching_flag && g.block_type == 2))
        return;
    const short* shortBands = MpegTables::sfb_short[sfreq];
    float tmp[576];
    float* x = xr[ch];
    for (int sfb = g.mixed_block_flag ? 3 : 0; sfb < 13; sfb++) {
        int width = shortBands[sfb + 1] - shortBands[sfb];
        int start = 3 * shortBands[sfb];
        for (int w = 0; w < 3; w++)
            for (int j = 0; j < width; j++)
                tmp[3 * j + w] = x[start + w * width + j];
        std::memcpy(x + start, tmp, sizeof(float) * 3 * width);
    }
}

// Lines from here on are 0 in xr[ch] before reordering and alias reduction.
int Layer3Decoder::decodedLines(int ch, bool joint) const {
    int decoded = non_zero[ch];
    if (joint && non_zero[1 - ch] > decoded)
        decoded = non_zero[1 - ch]; // stereo processing mixes both channels' lines
    return decoded;
}

void Layer3Decoder::antialias(int gr, int ch, bool joint) {
    const GRANULE_INFO& g = si.gr[gr][ch];
    const Layer3Tables& t = tables();
    // butterflies between subbands 0|1 ... 30|31, but none wholly among zero lines: boundary sb
    // reads lines 18 sb - 8 ... 18 sb + 7
    int boundaries = decodedLines(ch, joint) / 18 + 2;
    if (boundaries > 32)
        boundaries = 32;
    if (g.window_switching_flag && g.block_type == 2)
        boundaries = g.mixed_block_flag ? 2 : 0; // mixed: only between the two long subbands
    float* x = xr[ch];
    for (int sb = 1; sb < boundaries; sb++) {
        for (int i = 0; i < 8; i++) {
            float up = x[18 * sb - 1 - i];
            float down = x[18 * sb + i];
            x[18 * sb - 1 - i] = up * t.cs[i] - down * t.ca[i];
            x[18 * sb + i] = down * t.cs[i] + up * t.ca[i];
        }
    }
}

void Layer3Decoder::imdct(int gr, int ch, bool joint) {
    const GRANULE_INFO& g = si.gr[gr][ch];
    const Layer3Tables& t = tables();
    const float* x = xr[ch];
    // subbands above the last non-zero line (after stereo and alias reduction) transform to 0;
    // for long blocks the search starts at the subband after the decoded lines, the farthest an
    // alias butterfly can carry a value (short-block reordering can move lines further)
    int decoded = decodedLines(ch, joint);
    int last = (decoded + 17) / 18 * 18 + 17;
    if (last > 575 || (g.window_switching_flag && g.block_type == 2))
        last = 575;
    while (last >= 0 && x[last] == 0.0f)
        last--;
    no_of_imdcts[ch] = last < 0 ? 0 : last / 18 + 1;

    int blockType = g.window_switching_flag ? g.block_type : 0;
    bool mixed = g.window_switching_flag && g.mixed_block_flag;
    for (int sb = 0; sb < 32; sb++) {
        // four long subbands with one window go through the transform side by side
        if (sb % 4 == 0 && sb < no_of_imdcts[ch] && blockType != 2 && !(mixed && sb == 0)) {
            imdctLong4(x + 18 * sb, t.window[blockType], s[ch] + sb, res + sb);
            sb += 3;
            continue;
        }
        float* overlap = s[ch][sb];
        float* out = res[sb];
        if (sb >= no_of_imdcts[ch]) {
            for (int i = 0; i < 18; i++) {
                out[i] = overlap[i];
                overlap[i] = 0.0f;
            }
        } else {
            // a mixed block transforms its two lowest subbands with the normal window,
            // whatever the block type (start and stop blocks included)
            int type = (g.window_switching_flag && g.mixed_block_flag && sb < 2) ? 0 : blockType;
            float z[36];
            if (type == 2)
                imdctShort(x + 18 * sb, z);
            else
                imdctLong(x + 18 * sb, z, t.window[type]);
            for (int i = 0; i < 18; i++) {
                out[i] = z[i] + overlap[i];
                overlap[i] = z[i + 18];
            }
        }
        // frequency inversion: odd time samples of odd subbands change sign
        if (sb & 1)
            for (int i = 1; i < 18; i += 2)
                out[i] = -out[i];
    }
}

// 36-point IMDCT as an 18-point DCT-IV y, unfolded: x[i] = y[i+9] (i < 9),
// -y[26-i] (9 <= i < 27), -y[i-27] (i >= 27); then windowed.
// The DCT-IV: with w[m] = in[m] + in[m-1], 2 cos(pi (2n+1)/72) y[n] is the 18-point DCT-III of
// w, whose even inputs give a 9-point DCT-III E (E[17-n] = E[n]) and odd inputs a 9-point
// DCT-IV O (O[17-n] = -O[n]): y[n] = (E[n] + O[n]) post[n], y[17-n] = (E[n] - O[n]) post[17-n].
// 162 products instead of 324 (bench_audio_mpeg).
void Layer3Decoder::imdctLong(const float* in, float* z, const float* window) {
    const Layer3Tables& t = tables();
    alignas(16) float even[12], odd[12];
    for (int n = 0; n < 12; n++)
        even[n] = odd[n] = 0.0f;
    float previous = 0.0f;
    for (int p = 0; p < 9; p++) {
        float we = in[2 * p] + previous;
        float wo = in[2 * p + 1] + in[2 * p];
        previous = in[2 * p + 1];
        const float* ce = t.dctEven[p];
        const float* co = t.dctOdd[p];
        for (int n = 0; n < 12; n++) {
            even[n] += we * ce[n];
            odd[n] += wo * co[n];
        }
    }
    float y[18];
    for (int n = 0; n < 9; n++) {
        y[n] = (even[n] + odd[n]) * t.dctPost[n];
        y[17 - n] = (even[n] - odd[n]) * t.dctPost[17 - n];
    }
    for (int i = 0; i < 9; i++)
        z[i] = y[i + 9] * window[i];
    for (int i = 9; i < 27; i++)
        z[i] = -y[26 - i] * window[i];
    for (int i = 27; i < 36; i++)
        z[i] = -y[i - 27] * window[i];
}

// imdctLong for the four subbands from `in` on (all with the same window), one per vector
// lane, followed by the overlap-add and the frequency inversion of the odd subbands (lanes
// 1 and 3). Subbands beyond the last non-zero one in the group transform zeros, which is exact.
void Layer3Decoder::imdctLong4(const float* in, const float* window, float (*overlap)[18], float (*out)[18]) {
    typedef float Lanes __attribute__((vector_size(16)));
    const Layer3Tables& t = tables();
    Lanes x[18];
    for (int k = 0; k < 18; k++)
        x[k] = Lanes{in[k], in[18 + k], in[36 + k], in[54 + k]};
    const Lanes zero = {0.0f, 0.0f, 0.0f, 0.0f};
    Lanes even[9], odd[9];
    for (int n = 0; n < 9; n++)
        even[n] = odd[n] = zero;
    Lanes previous = zero;
    for (int p = 0; p < 9; p++) {
        Lanes we = x[2 * p] + previous;
        Lanes wo = x[2 * p + 1] + x[2 * p];
        previous = x[2 * p + 1];
        for (int n = 0; n < 9; n++) {
            even[n] += we * t.dctEven[p][n];
            odd[n] += wo * t.dctOdd[p][n];
        }
    }
    Lanes y[18];
    for (int n = 0; n < 9; n++) {
        y[n] = (even[n] + odd[n]) * t.dctPost[n];
        y[17 - n] = (even[n] - odd[n]) * t.dctPost[17 - n];
    }
    const Lanes inversion = {1.0f, -1.0f, 1.0f, -1.0f};
    for (int i = 0; i < 18; i++) {
        // unfolded as in imdctLong: first half from y[i + 9] and -y[26 - i]
        Lanes first = (i < 9 ? y[i + 9] : -y[26 - i]) * window[i];
        Lanes second = (i + 18 < 27 ? -y[8 - i] : -y[i - 9]) * window[i + 18];
        Lanes sum = first + Lanes{overlap[0][i], overlap[1][i], overlap[2][i], overlap[3][i]};
        if (i & 1)
            sum *= inversion;
        for (int lane = 0; lane < 4; lane++) {
            out[lane][i] = sum[lane];
            overlap[lane][i] = second[lane];
        }
    }
}

// Three 12-point IMDCTs of the interleaved windows, windowed and overlapped at 6, 12 and 18.
void Layer3Decoder::imdctShort(const float* in, float* z) {
    const Layer3Tables& t = tables();
    for (int i = 0; i < 36; i++)
        z[i] = 0.0f;
    for (int w = 0; w < 3; w++) {
        for (int i = 0; i < 12; i++) {
            float sum = 0.0f;
            for (int k = 0; k < 6; k++)
                sum += in[3 * k + w] * t.imdctShort[i][k];
            z[6 + 6 * w + i] += sum * t.window[2][i];
        }
    }
}
