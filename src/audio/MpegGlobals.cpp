// The stop flags shared by the driver and the soundtrack thread.
#include "audio/MpegGlobals.h"

std::atomic<bool> snd_eof(false);
std::atomic<bool> quit2(false);
