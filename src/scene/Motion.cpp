// Motion: an item's channels advanced together, with its pivot and parent link.
#include "scene/Motion.h"

Motion::Motion(int count)
    : pivotX(0.0f), pivotY(0.0f), pivotZ(0.0f), pivotHeading(0.0f), pivotPitch(0.0f), pivotBank(0.0f), parentIndex(-1),
      sceneParentIndex(-1), parentByName(false), parentName(), parentKind(0), parentNumber(-1), sceneParentKind(0),
      sceneParentNumber(-1), boneOwnerNumber(-1), sceneBoneOwnerNumber(-1), visible(true),
      channels(new ObjectArrayList<Channel>(count)) {
    for (int i = 0; i < channels->getSize(); i++)
        channels->setObject(new Channel(), i);
}

Motion::~Motion() {
    delete channels;
}

Channel* Motion::getChannel(int index) {
    return channels->getObject(index);
}

int Motion::getChannelCount() {
    return channels->getSize();
}

void Motion::addChannel(int index, FloatLinkedList* values, FloatLinkedList* frames, IntLinkedList* linearFlags,
                        FloatLinkedList* tension, FloatLinkedList* continuity, FloatLinkedList* bias) {
    Channel* channel = getChannel(index);
    if (!channel)
        return;
    channel->addChannel(values);
    channel->addMotionFrame(frames);
    channel->setLinearFlags(linearFlags);
    channel->addTension(tension);
    channel->addContinuity(continuity);
    channel->addBias(bias);
}

void Motion::init() {
    for (int i = 0; i < channels->getSize(); i++) {
        Channel* channel = getChannel(i);
        if (channel)
            channel->init();
    }
}

void Motion::setPreBehavior(int index, int code) {
    Channel* channel = getChannel(index);
    if (channel)
        channel->setPreBehavior(code);
}

void Motion::setEndBehavior(int index, int code) {
    Channel* channel = getChannel(index);
    if (channel)
        channel->setEndBehavior(code);
}

void Motion::setEndBehavior(int code) {
    for (int i = 0; i < channels->getSize(); i++)
        setEndBehavior(i, code);
}

float Motion::getChannelValue(int index) {
    Channel* channel = getChannel(index);
    return channel ? channel->getValue() : 0.0f;
}

void Motion::empty(int index, float value) {
    Channel* channel = getChannel(index);
    if (channel)
        channel->empty(value);
}

void Motion::behaviorHandler(float step, float firstFrame, float numberOfSceneFrames) {
    for (int i = 0; i < channels->getSize(); i++) {
        Channel* channel = getChannel(i);
        // A channel that no envelope filled is skipped and keeps the value 0.
        if (!channel || !channel->hasValues())
            continue;
        if (channel->getKeyCount() > 0) {
            channel->setFirstFrameInScene(firstFrame, numberOfSceneFrames);
            channel->increaseTime(step);
            if (!channel->resetEndOfTime(numberOfSceneFrames))
                channel->setSceneFrame();
        }
        channel->update();
    }
}

void Motion::setSceneFrame(float frame) {
    for (int i = 0; i < channels->getSize(); i++) {
        Channel* channel = getChannel(i);
        if (channel)
            channel->setSceneFrame(frame);
    }
}

void Motion::forceResetTime() {
    for (int i = 0; i < channels->getSize(); i++) {
        Channel* channel = getChannel(i);
        if (channel)
            channel->forceResetTime();
    }
}

int Motion::getSceneFrame() {
    Channel* channel = getChannel(0);
    return channel ? Channel::truncFrame(channel->getTime()) : 0;
}
