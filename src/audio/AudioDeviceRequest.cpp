// AudioDeviceRequest: one block of PCM for the AudioDevice.
#include "audio/AudioDeviceRequest.h"

AudioDeviceRequest::AudioDeviceRequest()
    : data(nullptr), length(0), type(TYPE_STEREO16), frequency(0), state(STATE_IDLE), played(0) {}

int AudioDeviceRequest::channels() const {
    if (type == TYPE_MONO16)
        return 1;
    if (type == TYPE_STEREO16)
        return 2;
    return 0;
}
