// MpegBitstream: reads an MPEG audio stream from a C file: frame headers, CRC words,
// Layer III side information, and the 4096-byte main-data ring (the bit reservoir).
#pragma once

#include <cstdio>

// One frame header, each field as read from the stream.
struct AUDIO_HEADER {
    int ID;                 // 1: MPEG-1; 0: lower sampling rates (MPEG-2)
    int layer;              // 3: Layer I, 2: Layer II, 1: Layer III, 0: reserved
    int protection_bit;     // 0: a 16-bit CRC follows the header
    int bitrate_index;      // 0: free format, 15: forbidden
    int sampling_frequency; // 0..2, 3: reserved
    int padding_bit;        // one more byte in this frame
    int private_bit;
    int mode;           // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    int mode_extension; // 0 whenever mode is not joint stereo
    int rightsFlag;
    int originalFlag;
    int emphasis; // not applied
};

// Layer III side information of one granule and channel.
struct GRANULE_INFO {
    int part2_3_length; // bits of scale factors + Huffman data
    int big_values;     // pairs in the three big-value regions (0..288 when valid)
    int global_gain;
    int scalefac_compress; // 4 bits (ID 1) or 9 bits (ID 0)
    int window_switching_flag;
    int block_type; // 0 normal, 1 start, 2 short, 3 stop
    int mixed_block_flag;
    int table_select[3];
    int subblock_gain[3];
    int region0_count;
    int region1_count;
    int preflag; // ID 1 only; for ID 0 derived from scalefac_compress
    int scalefac_scale;
    int count1table_select;
};

struct SIDE_INFO {
    int main_data_begin;   // bytes of main data before this frame's own
    int scfsi[2][4];       // ID 1: scale-factor reuse per channel and band group
    GRANULE_INFO gr[2][2]; // [granule][channel]
};

// How a read from the stream went; the header search's refusals are printed by report_header_error().
enum class MpegRead {
    Ok,
    ReadError,  // the file could not be read
    NonIso,     // the non-ISO (MPEG 2.5) extension
    LayerOne,   // a Layer I header
    FreeFormat, // a free-format header
    EndOfFile,  // the file ended before the bytes asked for
};

class MpegBitstream {
public:
    MpegBitstream();

    void setFile(FILE* file); // the stream to read; null reads nothing
    void reset();             // empty ring, positions 0, header buffer cleared

    MpegRead get_input(unsigned char* to, unsigned n); // Ok, EndOfFile or ReadError
    MpegRead _fillbfr(unsigned n);                     // n (<= 32) bytes into the header buffer, _bptr = 0
    unsigned _getbits(int n);                          // next n (0..25) bits of the header buffer
    MpegRead readsync();                               // slides the 4-byte header window by one byte
    MpegRead fillbfr(unsigned n);                      // appends n (<= 2048) bytes to the ring
    unsigned getbits(int n);                           // next n (0..25) bits of the ring; getbits(0) = 0
    MpegRead gethdr(AUDIO_HEADER* h);                  // next valid header into h; h unchanged unless Ok
    bool getcrc();                                     // reads (does not check) the 16-bit CRC word; false: short read
    MpegRead getinfo(const AUDIO_HEADER* h, SIDE_INFO* si); // Layer III side information of granules(h) granules
    void report_header_error(MpegRead result) const; // the message of a gethdr refusal on stderr (when output is set)

    static int sampleRate(const AUDIO_HEADER* h);     // Hz
    static int bitrate(const AUDIO_HEADER* h);        // kbit/s, 0 for free format
    static int frameLength(const AUDIO_HEADER* h);    // bytes including header, CRC and side info
    static int sideInfoLength(const AUDIO_HEADER* h); // Layer III side information bytes (9, 17 or 32)
    static int granules(const AUDIO_HEADER* h);       // Layer III granules of a frame: 2 (ID 1) or 1 (ID 0)

    static const int RING_SIZE = 4096;  // main-data ring; positions wrap at this size
    static const int RING_ALLOC = 6144; // ring + mirror + spare room for one append

    unsigned char _buffer[32 + 4];    // header, CRC or side information; 4 spare bytes
    int _bptr;                        // bit position in _buffer
    unsigned char buffer[RING_ALLOC]; // the ring; bytes 4096..4099 mirror bytes 0..3
    int append;                       // byte position of the next append, 0..4095
    int data;                         // bit position of the next read, 0..32767
    int output;                       // 1: header errors are printed
    long bytesRead;                   // bytes taken from the file since setFile

private:
    void skipId3v2(); // skips a leading ID3v2 tag by its stated size

    FILE* file;         // input stream, not owned
    bool atStreamStart; // no header searched since reset
};

// Bits are assembled from a big-endian word built byte by byte: the host is little-endian and
// the position is rarely aligned, so a plain 32-bit load would give the wrong bits. The byte
// index stays below 4096, and the mirror behind the ring holds the bytes a read runs into.
inline unsigned MpegBitstream::getbits(int n) {
    if (n <= 0)
        return 0;
    const unsigned char* p = buffer + (data >> 3);
    unsigned word = ((unsigned)p[0] << 24) | ((unsigned)p[1] << 16) | ((unsigned)p[2] << 8) | (unsigned)p[3];
    word <<= data & 7;
    data = (data + n) & 0x7FFF;
    return word >> (32 - n);
}
