// The decoder's frame loop (header, CRC, layer dispatch) and the PCM it hands out.
#include "audio/MpegDecoder.h"

#include <algorithm>
#include <cstring>

namespace {

// Maps a refused or failed header read to the caller's result: end of file becomes EndOfStream, a
// read error stays ReadError, and NonIso, LayerOne and FreeFormat all become Unsupported.
MpegDecoder::FrameResult resultOfRead(MpegRead read) {
    switch (read) {
    case MpegRead::EndOfFile:
        return MpegDecoder::FrameResult::EndOfStream;
    case MpegRead::ReadError:
        return MpegDecoder::FrameResult::ReadError;
    default:
        return MpegDecoder::FrameResult::Unsupported;
    }
}

} // namespace

// ended starts true, so decodeFrame returns EndOfStream without reading until open or setInput has
// called reset.
MpegDecoder::MpegDecoder()
    : pcmFrames(0), pcmChannels(0), pcmRead(0), streamChannels(0), sampleRate(0), framesDecoded(0), ended(true),
      endResult(FrameResult::EndOfStream), inputFile(nullptr), ownsInput(false) {
    std::memset(pcm, 0, sizeof(pcm));
    // Both layer decoders are given this decoder so they can reach its bitstream, its synthesis
    // and nextGranule.
    layer2.attach(this);
    layer3.attach(this);
}

MpegDecoder::~MpegDecoder() {
    close();
}

bool MpegDecoder::open(const char* path) {
    close();
    // Standard input is passed on as not owned, so close() never calls fclose on it.
    FILE* f = (std::strcmp(path, "-") == 0) ? stdin : std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    setInput(f, f != stdin);
    return true;
}

void MpegDecoder::setInput(FILE* file, bool owned) {
    // The previous input is closed first, so an owned file is not left open when a new one is
    // taken.
    close();
    inputFile = file;
    ownsInput = owned;
    bitstream.setFile(file);
    reset();
}

void MpegDecoder::close() {
    if (inputFile != nullptr && ownsInput)
        std::fclose(inputFile);
    inputFile = nullptr;
    ownsInput = false;
    bitstream.setFile(nullptr);
    // With ended set and the counts at zero, the next decodeFrame or readPcm reads nothing and
    // returns the last remembered endResult.
    ended = true;
    pcmFrames = 0;
    pcmRead = 0;
}

void MpegDecoder::setMessages(bool on) {
    bitstream.output = on ? 1 : 0;
}

void MpegDecoder::reset() {
    bitstream.reset();
    layer3.reset();
    synthesis.reset();
    std::memset(pcm, 0, sizeof(pcm));
    pcmFrames = 0;
    pcmChannels = 0;
    pcmRead = 0;
    streamChannels = 0;
    sampleRate = 0;
    framesDecoded = 0;
    ended = false;
    endResult = FrameResult::EndOfStream;
}

MpegDecoder::FrameResult MpegDecoder::end(FrameResult result) {
    ended = true;
    endResult = result;
    return result;
}

MpegDecoder::FrameResult MpegDecoder::decodeFrame() {
    // The counts are cleared before anything else, so a call that ends the stream leaves no sound
    // from the previous frame in framePcm.
    pcmFrames = 0;
    pcmRead = 0;
    if (ended)
        return endResult;
    AUDIO_HEADER header;
    MpegRead read = bitstream.gethdr(&header);
    if (read != MpegRead::Ok) {
        bitstream.report_header_error(read);
        return end(resultOfRead(read));
    }
    sampleRate = MpegBitstream::sampleRate(&header);
    if (header.protection_bit == 0 && !bitstream.getcrc())
        return end(FrameResult::EndOfStream); // the stream ends inside the CRC word
    if (header.layer == 1) {
        read = layer3.layer3_frame(&header);
    } else {
        layer3.dropReservoir(); // Layer II frames overwrite the ring
        read = layer2.layer2_frame(&header);
    }
    if (read == MpegRead::EndOfFile)
        return end(FrameResult::EndOfStream); // a frame cut by the end of the file: no message
    if (read != MpegRead::Ok) {
        if (bitstream.output)
            std::fprintf(stderr, " error. blip.\n"); // the decoder's own words, kept as written
        return end(FrameResult::ReadError);
    }
    // A frame that gives no sound still returns Ok but is not counted. The first frame with sound
    // fixes streamChannels, and copyFrames converts later frames to that count.
    if (pcmFrames > 0) {
        framesDecoded++;
        if (streamChannels == 0)
            streamChannels = pcmChannels;
    }
    return FrameResult::Ok;
}

// Each call hands out the next 576 sample frames of pcm. For stereo, the first call returns pcm
// and the second returns pcm + 1152. A third call would pass 1152, so pcmFrames is set back to 576
// and the second granule's room is returned again.
short* MpegDecoder::nextGranule(int channels) {
    // A frame has at most two granules; the layers never ask for a third.
    if (pcmFrames + GRANULE_SAMPLES > MAX_FRAME_SAMPLES / 2)
        pcmFrames = MAX_FRAME_SAMPLES / 2 - GRANULE_SAMPLES;
    pcmChannels = channels;
    short* at = pcm + pcmFrames * channels;
    pcmFrames += GRANULE_SAMPLES;
    return at;
}

// When the current frame is used up, the next frame is decoded. The continue also covers frames
// without sound, because for those pcmRead equals pcmFrames again. With stereo frames of 1152 and
// a request for 1000, 1000 are copied. The next call copies the remaining 152, then 848 from a new
// frame. out advances by streamChannels because it holds converted frames.
size_t MpegDecoder::readPcm(short* out, size_t maxSampleFrames) {
    size_t done = 0;
    while (done < maxSampleFrames) {
        if (pcmRead == pcmFrames) {
            if (decodeFrame() != FrameResult::Ok)
                break;
            continue;
        }
        size_t n = std::min(maxSampleFrames - done, (size_t)(pcmFrames - pcmRead));
        copyFrames(out + done * (size_t)streamChannels, n);
        pcmRead += (int)n;
        done += n;
    }
    return done;
}

// A mono frame goes into both output channels. A stereo frame is mixed down by halving the int sum
// with a right shift, so 100 and 301 give 200.
void MpegDecoder::copyFrames(short* out, size_t n) {
    const short* in = pcm + (size_t)pcmRead * (size_t)pcmChannels;
    if (pcmChannels == streamChannels) {
        std::memcpy(out, in, n * (size_t)streamChannels * sizeof(short));
    } else if (pcmChannels == 1) {
        for (size_t i = 0; i < n; i++)
            out[2 * i] = out[2 * i + 1] = in[i];
    } else {
        for (size_t i = 0; i < n; i++)
            out[i] = (short)((in[2 * i] + in[2 * i + 1]) >> 1);
    }
}

MpegBitstream& MpegDecoder::getBitstream() {
    return bitstream;
}

MpegSynthesis& MpegDecoder::getSynthesis() {
    return synthesis;
}
