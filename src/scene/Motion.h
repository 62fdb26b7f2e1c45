#pragma once

#include "core/ObjectArrayList.h"
#include "core/String.h"
#include "scene/Channel.h"

class FloatLinkedList;
class IntLinkedList;

// Motion: the motion of one scene item, an array of keyframe channels
// (for an item: position x, y, z, heading, pitch, bank, scale x, y, z) with the item's
// pivot and parent link as the scene file gives them. The parser fills the public fields.
class Motion {
public:
    enum ChannelIndex {
        CHANNEL_X = 0,
        CHANNEL_Y,
        CHANNEL_Z,
        CHANNEL_HEADING,
        CHANNEL_PITCH,
        CHANNEL_BANK,
        CHANNEL_SCALE_X,
        CHANNEL_SCALE_Y,
        CHANNEL_SCALE_Z,
        ITEM_CHANNEL_COUNT // 9 channels of an item motion
    };

    explicit Motion(int count); // count empty channels
    ~Motion();                  // deletes every channel

    // Every indexed operation ignores an index outside 0..count-1 (getters give 0).
    void addChannel(int index, FloatLinkedList* values, FloatLinkedList* frames, IntLinkedList* linearFlags,
                    FloatLinkedList* tension, FloatLinkedList* continuity,
                    FloatLinkedList* bias); // copies; caller keeps the lists
    void init();                            // init() on every channel
    void setPreBehavior(int index, int code);
    void setEndBehavior(int index, int code);
    void setEndBehavior(int code);      // on every channel
    float getChannelValue(int index);   // current value of one channel
    void empty(int index, float value); // one key: value at frame 0
    Channel* getChannel(int index);     // null outside the array
    int getChannelCount();              // number of channel slots

    // per frame: advance every channel by step and wrap it at the scene's end
    void behaviorHandler(float step, float firstFrame, float numberOfSceneFrames);
    void setSceneFrame(float frame); // on every channel
    void forceResetTime();           // restart every channel at frame 0
    int getSceneFrame();             // trunc(time of channel 0); 0 if none

    float pivotX, pivotY, pivotZ;              // item pivot point
    float pivotHeading, pivotPitch, pivotBank; // pivot rotation, degrees
    int parentIndex;                           // 1-based within the node; -1 none
    int sceneParentIndex;                      // 1-based node of the scene; -1 none
    bool parentByName;                         // parent given by parentName
    String parentName;                         // parent's name when parentByName
    int parentKind;                            // 1 object, 2 light, 3 camera, 4 bone
    int parentNumber;                          // 1-based among that kind; -1 none
    int sceneParentKind;                       // the same for another node
    int sceneParentNumber;
    int boneOwnerNumber; // object owning a bone parent; -1
    int sceneBoneOwnerNumber;
    bool visible;                       // the item is drawn
    ObjectArrayList<Channel>* channels; // owned

    Motion(const Motion&) = delete; // owns its channels
    Motion& operator=(const Motion&) = delete;
};
