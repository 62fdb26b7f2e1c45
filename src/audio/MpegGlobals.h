// MpegGlobals: the flags shared by the soundtrack thread and the driver, and the
// player-facing entry points of the process-wide MPEG audio decoder.
#pragma once

#include <atomic>

// Set when the sound stream has ended (end of file, error, break); once set,
// decodeMPEGLoop() decodes nothing more. Written by both threads.
extern std::atomic<bool> snd_eof;
// Stop request from the driver; the soundtrack thread also sets it when decoding stopped.
extern std::atomic<bool> quit2;

// Receives one granule: 576 samples per channel, channels interleaved (left first).
typedef void (*MpegSink)(const short* samples, int nch, void* user);

int  decodeMPEG();                                  // reset + first frame: sampling rate in Hz, or -1
int  decodeMPEGLoop();                              // next frame: 0 ok, -1 at the end of the stream or on failure
int  printout();                                    // hands sample_buffer (nch channels) to the sink; returns 0
void initialise_globals();                          // resets the decoder for a new stream
