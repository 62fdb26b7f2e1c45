// MpegGlobals: the flags shared by the soundtrack thread and the driver, and the
// type of the decoder's per-granule output.
#pragma once

#include <atomic>

// Set when the sound stream has ended (end of file, error, break); once set,
// decodeMPEGLoop() decodes nothing more. Written by both threads.
extern std::atomic<bool> snd_eof;
// Stop request from the driver; the soundtrack thread also sets it when decoding stopped.
extern std::atomic<bool> quit2;

// Receives one granule: 576 samples per channel, channels interleaved (left first).
typedef void (*MpegSink)(const short* samples, int nch, void* user);
