// AudioDeviceRequest: one block of PCM for the AudioDevice.
#include "audio/AudioDeviceRequest.h"

AudioDeviceRequest::AudioDeviceRequest()
    : command(CMD_WRITE), flags(0), data(nullptr), length(0), offset(0), type(TYPE_STEREO16), frequency(0),
      volume(0x10000), position(0x8000), link(nullptr), state(STATE_IDLE), played(0) {}

int AudioDeviceRequest::channels() const {
    if (type == TYPE_MONO16)
        return 1;
    if (type == TYPE_STEREO16)
        return 2;
    return 0;
}
