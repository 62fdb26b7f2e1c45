// Layer II: allocation, scale factors and quantised samples of one frame, then synthesis.
#include "audio/Layer2Decoder.h"

#include <cstdio>
#include <cstring>

#include "audio/MpegDecoder.h"
#include "audio/MpegTables.h"

namespace {

enum AllocTable { TABLE_A = 0, TABLE_B = 1, TABLE_C = 2, TABLE_D = 3, TABLE_LSF = 4, TABLE_NONE = -1 };

} // namespace

// The allocation table of an ID 1 frame by sampling rate and bit rate per channel; -1 where
// the standard allows no such combination.
int Layer2Decoder::selectTable(const AUDIO_HEADER* h) {
    if (h->ID == 0)
        return TABLE_LSF;
    int channels = h->mode == 3 ? 1 : 2;
    int perChannel = MpegBitstream::bitrate(h) / channels;
    int rate = MpegBitstream::sampleRate(h);
    if (perChannel == 32 || perChannel == 48)
        return rate == 32000 ? TABLE_D : TABLE_C;
    if (perChannel == 56 || perChannel == 64 || perChannel == 80)
        return TABLE_A;
    if (perChannel >= 96 && perChannel <= 192)
        return rate == 48000 ? TABLE_A : TABLE_B;
    return TABLE_NONE;
}

namespace {

// Index into l2_classes of a step count, -1 when none matches.
int classOfSteps(int steps) {
    for (int c = 0; c < 17; c++)
        if (MpegTables::l2_classes[c].steps == steps)
            return c;
    return -1;
}

} // namespace

Layer2Decoder::Layer2Decoder() : owner(nullptr) {
    for (int c = 0; c < 17; c++)
        stepInverse[c] = (float)(1.0 / MpegTables::l2_classes[c].steps);
    std::memset(allocation, 0, sizeof(allocation));
    std::memset(scfsi, 0, sizeof(scfsi));
    std::memset(scaleIndex, 0, sizeof(scaleIndex));
    std::memset(samples, 0, sizeof(samples));
}

void Layer2Decoder::attach(MpegDecoder* o) {
    owner = o;
}

void Layer2Decoder::readAllocation(int table, int sblimit, int bound, int channels) {
    MpegBitstream& bs = owner->getBitstream();
    for (int sb = 0; sb < sblimit; sb++) {
        const MpegTables::L2Subband& row = MpegTables::l2_alloc[table][sb];
        if (sb < bound) {
            for (int ch = 0; ch < channels; ch++)
                allocation[ch][sb] = classOfSteps(row.steps[bs.getbits(row.nbal)]);
        } else {
            int shared = classOfSteps(row.steps[bs.getbits(row.nbal)]);
            allocation[0][sb] = allocation[1][sb] = shared;
        }
    }
    for (int sb = sblimit; sb < 32; sb++)
        allocation[0][sb] = allocation[1][sb] = -1;
}

void Layer2Decoder::readScaleFactors(int sblimit, int channels) {
    MpegBitstream& bs = owner->getBitstream();
    for (int sb = 0; sb < sblimit; sb++)
        for (int ch = 0; ch < channels; ch++)
            if (allocation[ch][sb] >= 0)
                scfsi[ch][sb] = (int)bs.getbits(2);
    for (int sb = 0; sb < sblimit; sb++) {
        for (int ch = 0; ch < channels; ch++) {
            if (allocation[ch][sb] < 0)
                continue;
            int* idx = scaleIndex[ch][sb];
            switch (scfsi[ch][sb]) {
            case 0: // one factor per third
                idx[0] = (int)bs.getbits(6);
                idx[1] = (int)bs.getbits(6);
                idx[2] = (int)bs.getbits(6);
                break;
            case 1: // first factor for thirds 0 and 1
                idx[0] = idx[1] = (int)bs.getbits(6);
                idx[2] = (int)bs.getbits(6);
                break;
            case 2: // one factor for the whole frame
                idx[0] = idx[1] = idx[2] = (int)bs.getbits(6);
                break;
            default: // second factor for thirds 1 and 2
                idx[0] = (int)bs.getbits(6);
                idx[1] = idx[2] = (int)bs.getbits(6);
                break;
            }
        }
    }
}

// Three consecutive sample values of a subband: one grouped codeword or three codes.
static void readTriple(MpegBitstream& bs, const MpegTables::L2Class& cls, int values[3]) {
    if (cls.grouping) {
        unsigned code = bs.getbits(cls.bits);
        unsigned steps = (unsigned)cls.steps;
        unsigned last = steps * steps * steps - 1;
        if (code > last)
            code = last; // codes beyond the levels do not occur in valid streams
        values[0] = (int)(code % steps);
        values[1] = (int)(code / steps % steps);
        values[2] = (int)(code / (steps * steps));
    } else {
        for (int j = 0; j < 3; j++)
            values[j] = (int)bs.getbits(cls.bits);
    }
}

void Layer2Decoder::readSamples(int granule, int sblimit, int bound, int channels) {
    MpegBitstream& bs = owner->getBitstream();
    int third = granule / 4;
    for (int sb = 0; sb < sblimit; sb++) {
        int readChannels = sb < bound ? channels : 1;
        for (int ch = 0; ch < readChannels; ch++) {
            int c = allocation[ch][sb];
            if (c < 0)
                continue; // no allocation: the samples stay 0
            const MpegTables::L2Class& cls = MpegTables::l2_classes[c];
            int values[3];
            readTriple(bs, cls, values);
            // C * (v / 2^(nb-1) - 1 + D) is exactly (2v - steps + 1) / steps
            float f0 = (float)(2 * values[0] - cls.steps + 1) * stepInverse[c];
            float f1 = (float)(2 * values[1] - cls.steps + 1) * stepInverse[c];
            float f2 = (float)(2 * values[2] - cls.steps + 1) * stepInverse[c];
            int outChannels = sb < bound ? 1 : channels;
            for (int k = 0; k < outChannels; k++) {
                int dest = sb < bound ? ch : k;
                float scale = (float)MpegTables::l2_scalefactor[scaleIndex[dest][sb][third] & 63];
                float* out = &samples[dest][sb][3 * granule];
                out[0] = f0 * scale;
                out[1] = f1 * scale;
                out[2] = f2 * scale;
            }
        }
    }
}

void Layer2Decoder::synthesizeFrame(int channels) {
    float res[32][18];
    for (int half = 0; half < 2; half++) {
        short* pcm = owner->nextGranule(channels);
        for (int ch = 0; ch < channels; ch++) {
            for (int sb = 0; sb < 32; sb++)
                std::memcpy(res[sb], &samples[ch][sb][18 * half], sizeof(res[sb]));
            owner->getSynthesis().synthesizeGranule(ch, res, pcm + ch, channels);
        }
    }
}

MpegRead Layer2Decoder::layer2_frame(AUDIO_HEADER* h) {
    MpegBitstream& bs = owner->getBitstream();
    // Layer II uses no reservoir: the whole frame body goes to the start of the ring.
    bs.data = 0;
    bs.append = 0;
    int body = MpegBitstream::frameLength(h) - 4 - (h->protection_bit == 0 ? 2 : 0);
    if (body < 0)
        body = 0;
    MpegRead rc = bs.fillbfr((unsigned)body);
    if (rc != MpegRead::Ok)
        return rc;

    int channels = h->mode == 3 ? 1 : 2;
    int table = selectTable(h);
    std::memset(samples, 0, sizeof(samples));
    if (table == TABLE_NONE) {
        if (bs.output) {
            if (MpegBitstream::sampleRate(h) == 32000)
                std::fprintf(stderr, "bit alloc info not ok\n");
            else
                std::fprintf(stderr, " bit alloc info no gud "); // the decoder's own words, kept as written
        }
        // No table fits this bit rate: the frame plays as silence so the timing holds.
        synthesizeFrame(channels);
        return MpegRead::Ok;
    }
    int sblimit = MpegTables::l2_sblimit[table];
    int bound = h->mode == 1 ? (h->mode_extension + 1) * 4 : 32;
    if (bound > sblimit)
        bound = sblimit; // the joint-stereo bound never passes the table's limit

    readAllocation(table, sblimit, bound, channels);
    readScaleFactors(sblimit, channels);
    for (int granule = 0; granule < 12; granule++)
        readSamples(granule, sblimit, bound, channels);
    synthesizeFrame(channels);
    return MpegRead::Ok;
}
