// Frame headers, side information and the main-data ring of an MPEG audio stream.
#include "audio/MpegBitstream.h"

#include <cstring>

#include "audio/MpegTables.h"

MpegBitstream::MpegBitstream()
    : _bptr(0), append(0), data(0), output(1), bytesRead(0), file(nullptr), atStreamStart(true) {
    std::memset(_buffer, 0, sizeof(_buffer));
    std::memset(buffer, 0, sizeof(buffer));
}

void MpegBitstream::setFile(FILE* f) {
    file = f;
    bytesRead = 0;
    atStreamStart = true;
}

void MpegBitstream::reset() {
    _bptr = 0;
    append = 0;
    data = 0;
    atStreamStart = true;
    std::memset(_buffer, 0, sizeof(_buffer));
    std::memset(buffer, 0, sizeof(buffer));
}

MpegRead MpegBitstream::get_input(unsigned char* to, unsigned n) {
    if (file == nullptr)
        return MpegRead::EndOfFile;
    size_t got = std::fread(to, 1, n, file);
    bytesRead += (long)got;
    if (got == n)
        return MpegRead::Ok;
    return std::feof(file) ? MpegRead::EndOfFile : MpegRead::ReadError;
}

MpegRead MpegBitstream::_fillbfr(unsigned n) {
    _bptr = 0;
    if (n > 32)
        n = 32;
    return get_input(_buffer, n);
}

// Bits are assembled from a big-endian word built byte by byte: the host is little-endian
// and the position is rarely aligned, so a plain 32-bit load would give the wrong bits.
static inline unsigned readWord(const unsigned char* p) {
    return ((unsigned)p[0] << 24) | ((unsigned)p[1] << 16) | ((unsigned)p[2] << 8) | (unsigned)p[3];
}

unsigned MpegBitstream::_getbits(int n) {
    if (n <= 0)
        return 0;
    // Reads past the 32 bytes land in the 4 spare bytes; a position beyond them (only on
    // a programming error) is held at the end instead of leaving the buffer.
    int byte = _bptr >> 3;
    if (byte > 32)
        byte = 32;
    unsigned word = readWord(_buffer + byte) << (_bptr & 7);
    _bptr += n;
    return word >> (32 - n);
}

MpegRead MpegBitstream::readsync() {
    _bptr = 0;
    _buffer[0] = _buffer[1];
    _buffer[1] = _buffer[2];
    _buffer[2] = _buffer[3];
    return get_input(_buffer + 3, 1);
}

MpegRead MpegBitstream::fillbfr(unsigned n) {
    // One append may use the 2048 bytes of spare room after the ring, no more.
    if (n > 2048)
        n = 2048;
    MpegRead rc = get_input(buffer + append, n);
    int end = append + (int)n;
    if (end >= RING_SIZE) {
        int m = end - RING_SIZE; // bytes that ran past the ring's end
        std::memmove(buffer, buffer + RING_SIZE, (size_t)m);
        end = m;
    }
    // The mirror is refreshed after every append: refreshing it only when the wrap left
    // 3 bytes or fewer would leave stale mirror bytes after some wraps.
    std::memcpy(buffer + RING_SIZE, buffer, 4);
    append = end;
    return rc;
}

// Reads the 20 header fields after the 12-bit sync word from _buffer.
static void parseHeader(MpegBitstream* bs, AUDIO_HEADER* h) {
    h->ID = (int)bs->_getbits(1);
    h->layer = (int)bs->_getbits(2);
    h->protection_bit = (int)bs->_getbits(1);
    h->bitrate_index = (int)bs->_getbits(4);
    h->sampling_frequency = (int)bs->_getbits(2);
    h->padding_bit = (int)bs->_getbits(1);
    h->private_bit = (int)bs->_getbits(1);
    h->mode = (int)bs->_getbits(2);
    h->mode_extension = (int)bs->_getbits(2);
    if (h->mode == 0)
        h->mode_extension = 0;
    h->rightsFlag = (int)bs->_getbits(1);
    h->originalFlag = (int)bs->_getbits(1);
    h->emphasis = (int)bs->_getbits(2);
}

// Rejects reserved fields. A 0xFFFF byte pair (ID 1, Layer I, no CRC) is common in padding;
// it is taken for a header only with a real Layer I bit rate, so that Layer I streams without
// CRC are still recognised (and refused with their message).
static bool headerPasses(const AUDIO_HEADER& h) {
    if (h.layer == 0 || h.bitrate_index == 15 || h.sampling_frequency == 3)
        return false;
    if (h.ID == 1 && h.layer == 3 && h.protection_bit == 1 && h.bitrate_index == 0)
        return false;
    return true;
}

void MpegBitstream::skipId3v2() {
    // "ID3" and the major version are in _buffer; then come the minor version, the flags
    // and the size as four 7-bit bytes. A footer adds 10 more bytes.
    unsigned char rest[6];
    if (get_input(rest, 6) != MpegRead::Ok)
        return;
    long size = ((long)(rest[2] & 0x7F) << 21) | ((long)(rest[3] & 0x7F) << 14) | ((long)(rest[4] & 0x7F) << 7) |
                (long)(rest[5] & 0x7F);
    if (rest[1] & 0x10)
        size += 10;
    unsigned char scratch[256];
    while (size > 0) {
        unsigned n = size > (long)sizeof(scratch) ? (unsigned)sizeof(scratch) : (unsigned)size;
        if (get_input(scratch, n) != MpegRead::Ok)
            return;
        size -= n;
    }
}

MpegRead MpegBitstream::gethdr(AUDIO_HEADER* h) {
    MpegRead rc = _fillbfr(4);
    if (rc != MpegRead::Ok)
        return rc;
    if (atStreamStart) {
        atStreamStart = false;
        // An ID3v2 tag is skipped by its stated size, so no sync pattern inside it is
        // mistaken for a frame.
        if (_buffer[0] == 'I' && _buffer[1] == 'D' && _buffer[2] == '3' && _buffer[3] != 0xFF) {
            skipId3v2();
            rc = _fillbfr(4);
            if (rc != MpegRead::Ok)
                return rc;
        }
    }
    AUDIO_HEADER found;
    for (;;) {
        unsigned sync = _getbits(12);
        if (sync == 0xFFF || sync == 0xFFE) {
            parseHeader(this, &found);
            if (headerPasses(found)) {
                if (sync == 0xFFE)
                    return MpegRead::NonIso;
                break;
            }
        }
        rc = readsync();
        if (rc != MpegRead::Ok)
            return rc;
    }
    if (found.layer == 3)
        return MpegRead::LayerOne;
    if (found.bitrate_index == 0)
        return MpegRead::FreeFormat;
    *h = found;
    return MpegRead::Ok;
}

bool MpegBitstream::getcrc() {
    if (_fillbfr(2) != MpegRead::Ok)
        return false;
    _getbits(16);
    return true;
}

int MpegBitstream::sideInfoLength(const AUDIO_HEADER* h) {
    bool mono = h->mode == 3;
    if (h->ID == 1)
        return mono ? 17 : 32;
    return mono ? 9 : 17;
}

int MpegBitstream::granules(const AUDIO_HEADER* h) {
    return h->ID == 1 ? 2 : 1;
}

MpegRead MpegBitstream::getinfo(const AUDIO_HEADER* h, SIDE_INFO* si) {
    MpegRead rc = _fillbfr((unsigned)sideInfoLength(h));
    if (rc != MpegRead::Ok)
        return rc;
    int channels = h->mode == 3 ? 1 : 2;
    if (h->ID == 1) {
        si->main_data_begin = (int)_getbits(9);
        _getbits(channels == 1 ? 5 : 3);
        for (int ch = 0; ch < channels; ch++)
            for (int band = 0; band < 4; band++)
                si->scfsi[ch][band] = (int)_getbits(1);
    } else {
        si->main_data_begin = (int)_getbits(8);
        _getbits(channels == 1 ? 1 : 2);
        std::memset(si->scfsi, 0, sizeof(si->scfsi));
    }
    for (int gr = 0; gr < granules(h); gr++) {
        for (int ch = 0; ch < channels; ch++) {
            GRANULE_INFO& g = si->gr[gr][ch];
            g.part2_3_length = (int)_getbits(12);
            g.big_values = (int)_getbits(9);
            g.global_gain = (int)_getbits(8);
            g.scalefac_compress = (int)_getbits(h->ID == 1 ? 4 : 9);
            g.window_switching_flag = (int)_getbits(1);
            if (g.window_switching_flag) {
                g.block_type = (int)_getbits(2);
                g.mixed_block_flag = (int)_getbits(1);
                g.table_select[0] = (int)_getbits(5);
                g.table_select[1] = (int)_getbits(5);
                g.table_select[2] = 0;
                for (int w = 0; w < 3; w++)
                    g.subblock_gain[w] = (int)_getbits(3);
                g.region0_count = 0; // implied by the block type
                g.region1_count = 0;
            } else {
                g.block_type = 0;
                g.mixed_block_flag = 0;
                for (int r = 0; r < 3; r++)
                    g.table_select[r] = (int)_getbits(5);
                g.subblock_gain[0] = g.subblock_gain[1] = g.subblock_gain[2] = 0;
                g.region0_count = (int)_getbits(4);
                g.region1_count = (int)_getbits(3);
            }
            g.preflag = h->ID == 1 ? (int)_getbits(1) : 0;
            g.scalefac_scale = (int)_getbits(1);
            g.count1table_select = (int)_getbits(1);
        }
    }
    return MpegRead::Ok;
}

void MpegBitstream::report_header_error(MpegRead result) const {
    if (!output)
        return;
    switch (result) {
    case MpegRead::ReadError:
        std::fprintf(stderr, "error reading mpeg bitstream. exiting.\n");
        break;
    case MpegRead::NonIso:
        std::fprintf(stderr, "this is a file in MPEG 2.5 format, which is not defined\n");
        std::fprintf(stderr, "by ISO/MPEG. It is \"a special Fraunhofer format\".\n");
        std::fprintf(stderr, "tonbox does not support this format. sorry.\n");
        break;
    case MpegRead::LayerOne:
        std::fprintf(stderr, "ISO/MPEG layer 1 is not supported by tonbox (yet).\n");
        break;
    case MpegRead::FreeFormat:
        std::fprintf(stderr, "free format bitstreams are not supported. sorry.\n");
        break;
    default:
        break;
    }
}

int MpegBitstream::sampleRate(const AUDIO_HEADER* h) {
    return MpegTables::t_sampling_frequency[(h->ID & 1) * 3 + (h->sampling_frequency % 3)];
}

int MpegBitstream::bitrate(const AUDIO_HEADER* h) {
    int row = 3 - h->layer; // 0 Layer I, 1 Layer II, 2 Layer III
    if (row < 0 || row > 2 || h->bitrate_index < 0 || h->bitrate_index > 14)
        return 0;
    return MpegTables::t_bitrate[h->ID & 1][row][h->bitrate_index];
}

int MpegBitstream::frameLength(const AUDIO_HEADER* h) {
    int factor = (h->layer == 1 && h->ID == 0) ? 72000 : 144000;
    return factor * bitrate(h) / sampleRate(h) + h->padding_bit;
}
