// AudioDeviceRequest: one block of interleaved signed 16-bit PCM handed to the AudioDevice,
// with the fields of an audio write request and the completion state the device keeps in it.
#pragma once

class AudioDeviceRequest {
public:
    enum Command { CMD_WRITE = 3 }; // the only command: play the block
    enum SampleType { TYPE_MONO16 = 1, TYPE_STEREO16 = 3 };
    // Completion state, owned by the device: read and written only under the device's lock.
    enum State { STATE_IDLE, STATE_QUEUED, STATE_DONE, STATE_ABORTED };

    AudioDeviceRequest(); // an idle request with no block

    int channels() const; // 1 for TYPE_MONO16, 2 for TYPE_STEREO16, 0 otherwise

    int command;              // CMD_WRITE
    int flags;                // 0
    unsigned char* data;      // the block; stays valid until the request completes
    int length;               // bytes of the block to play
    int offset;               // bytes skipped at the start of data
    int type;                 // SampleType of the block
    int frequency;            // Hz
    int volume;               // 16.16 fixed point, 0x10000 = unchanged (carried, not applied:
                              // the player always plays at full volume)
    int position;             // 16.16 fixed point, 0x8000 = centred (carried, not applied)
    AudioDeviceRequest* link; // the request queued before this one, null for the first

    int state;  // State
    int played; // bytes of the block already handed to SDL
};
