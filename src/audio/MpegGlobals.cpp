// The stop flags shared with the driver and the player entry points of the one decoder.
#include "audio/MpegGlobals.h"

#include "audio/MpegDecoder.h"

std::atomic<bool> snd_eof(false);
std::atomic<bool> quit2(false);

int decodeMPEG()
{
    return MpegDecoder::getInstance().decodeMPEG();
}

int decodeMPEGLoop()
{
    return MpegDecoder::getInstance().decodeMPEGLoop();
}

int printout()
{
    return MpegDecoder::getInstance().printout();
}

void initialise_globals()
{
    MpegDecoder::getInstance().initialise_globals();
}
