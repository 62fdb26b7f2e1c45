// The decoder's frame loop: header, CRC, layer dispatch, granule output.
#include "audio/MpegDecoder.h"

#include <cstring>

MpegDecoder& MpegDecoder::getInstance() {
    static MpegDecoder instance;
    return instance;
}

MpegDecoder::MpegDecoder()
    : nch(0), sink(nullptr), sinkUser(nullptr), sampleRate(0), framesDecoded(0), inputFile(nullptr), ownsInput(false) {
    std::memset(sample_buffer, 0, sizeof(sample_buffer));
    layer2.attach(this);
    layer3.attach(this);
}

bool MpegDecoder::openFile(const char* path) {
    closeInput();
    FILE* f = (std::strcmp(path, "-") == 0) ? stdin : std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    setInput(f, f != stdin);
    return true;
}

void MpegDecoder::setInput(FILE* file, bool owned) {
    closeInput();
    inputFile = file;
    ownsInput = owned;
    bitstream.setFile(file);
    snd_eof = false;
}

void MpegDecoder::closeInput() {
    if (inputFile != nullptr && ownsInput)
        std::fclose(inputFile);
    inputFile = nullptr;
    ownsInput = false;
    bitstream.setFile(nullptr);
}

long MpegDecoder::getFileSize() const {
    if (inputFile == nullptr || inputFile == stdin)
        return 0;
    long here = std::ftell(inputFile);
    if (here < 0 || std::fseek(inputFile, 0, SEEK_END) != 0)
        return 0;
    long size = std::ftell(inputFile);
    std::fseek(inputFile, here, SEEK_SET);
    return size < 0 ? 0 : size;
}

void MpegDecoder::initialise_globals() {
    nch = 0;
    bitstream.reset();
    layer3.reset();
    synthesis.reset();
    std::memset(sample_buffer, 0, sizeof(sample_buffer));
    framesDecoded = 0;
}

int MpegDecoder::decodeFrame(AUDIO_HEADER* header) {
    sampleRate = MpegBitstream::sampleRate(header);
    if (header->protection_bit == 0 && bitstream.getcrc() < 0) {
        snd_eof = true; // the stream ends inside the CRC word
        return -1;
    }
    int rc = 0;
    if (header->layer == 1)
        rc = layer3.layer3_frame(header);
    else if (header->layer == 2) {
        layer3.dropReservoir(); // Layer II frames overwrite the ring
        rc = layer2.layer2_frame(header);
    } else
        return 0;
    if (rc == GETHDR_EOF) {
        snd_eof = true; // a frame cut by the end of the file: no message
        return -1;
    }
    if (rc != 0) {
        if (bitstream.output)
            std::fprintf(stderr, " error. blip.\n"); // the decoder's own words, kept as written
        snd_eof = true;
        return -1;
    }
    return 0;
}

int MpegDecoder::decodeMPEG() {
    initialise_globals();
    AUDIO_HEADER header;
    int rc = bitstream.gethdr(&header);
    if (rc != 0) {
        bitstream.report_header_error(rc);
        snd_eof = true;
        return -1;
    }
    if (decodeFrame(&header) != 0)
        return -1;
    return sampleRate;
}

int MpegDecoder::decodeMPEGLoop() {
    if (snd_eof)
        return -1;
    AUDIO_HEADER header;
    int rc = bitstream.gethdr(&header);
    if (rc != 0) {
        bitstream.report_header_error(rc);
        snd_eof = true;
        return -1;
    }
    return decodeFrame(&header);
}

int MpegDecoder::printout() {
    if (sink != nullptr)
        sink(sample_buffer, nch, sinkUser);
    return 0;
}

void MpegDecoder::countFrame() {
    framesDecoded++;
}

void MpegDecoder::setSink(MpegSink s, void* user) {
    sink = s;
    sinkUser = user;
}

void MpegDecoder::setOutput(int on) {
    bitstream.output = on;
}

int MpegDecoder::getOutput() const {
    return bitstream.output;
}

int MpegDecoder::getSampleRate() const {
    return sampleRate;
}

int MpegDecoder::getFramesDecoded() const {
    return framesDecoded;
}
