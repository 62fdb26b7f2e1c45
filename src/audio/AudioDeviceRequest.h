// AudioDeviceRequest: one block of interleaved signed 16-bit PCM handed to the AudioDevice,
// with its format and the completion state the device keeps in it.
#pragma once

class AudioDeviceRequest {
public:
    enum SampleType { TYPE_MONO16 = 1, TYPE_STEREO16 = 3 };
    // Completion state, owned by the device: read and written only under the device's lock.
    enum State { STATE_IDLE, STATE_QUEUED, STATE_DONE, STATE_ABORTED };

    AudioDeviceRequest(); // an idle request with no block

    int channels() const; // 1 for TYPE_MONO16, 2 for TYPE_STEREO16, 0 otherwise

    unsigned char* data; // the block; stays valid until the request completes
    int length;          // bytes of the block to play
    int type;            // SampleType of the block
    int frequency;       // Hz

    int state;  // State
    int played; // bytes of the block already handed to SDL
};
