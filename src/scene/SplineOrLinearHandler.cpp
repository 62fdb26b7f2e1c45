#include "scene/SplineOrLinearHandler.h"

// The channel count is fixed here, and every slot gets its own channel. The parent fields start at
// -1 or 0, and the -1 in parentIndex means no parent when the scene node resolves its links.
SplineOrLinearHandler::SplineOrLinearHandler(int count)
    : pivotX(0.0f), pivotY(0.0f), pivotZ(0.0f), pivotHeading(0.0f), pivotPitch(0.0f), pivotBank(0.0f), parentIndex(-1),
      sceneParentIndex(-1), parentByName(false), parentName(), parentKind(0), parentNumber(-1), sceneParentKind(0),
      sceneParentNumber(-1), boneOwnerNumber(-1), sceneBoneOwnerNumber(-1), visible(true),
      channels(new ObjectArrayList<SplineOrLinear>(count)) {
    for (int i = 0; i < channels->getSize(); i++)
        channels->setObject(new SplineOrLinear(), i);
}

SplineOrLinearHandler::~SplineOrLinearHandler() {
    delete channels;
}

SplineOrLinear* SplineOrLinearHandler::getChannel(int index) {
    return channels->getObject(index);
}

int SplineOrLinearHandler::getChannelCount() {
    return channels->getSize();
}

void SplineOrLinearHandler::addChannel(int index, FloatLinkedList* values, FloatLinkedList* frames,
                                       IntLinkedList* linearFlags, FloatLinkedList* tension,
                                       FloatLinkedList* continuity, FloatLinkedList* bias) {
    SplineOrLinear* channel = getChannel(index);
    // A null slot makes this a no-op, so the six lists are either all handed to one channel or
    // none are.
    if (!channel)
        return;
    channel->addChannel(values);
    channel->addMotionFrame(frames);
    channel->addSplineOrLinear(linearFlags);
    channel->addTension(tension);
    channel->addContinuity(continuity);
    channel->addBias(bias);
}

void SplineOrLinearHandler::init() {
    for (int i = 0; i < channels->getSize(); i++) {
        SplineOrLinear* channel = getChannel(i);
        if (channel)
            channel->init();
    }
}

void SplineOrLinearHandler::setPreBehavior(int index, int code) {
    SplineOrLinear* channel = getChannel(index);
    if (channel)
        channel->setPreBehavior(code);
}

void SplineOrLinearHandler::setEndBehavior(int index, int code) {
    SplineOrLinear* channel = getChannel(index);
    if (channel)
        channel->setEndBehavior(code);
}

// Gives every channel the same end behaviour by repeating the indexed call for each slot.
void SplineOrLinearHandler::setEndBehavior(int code) {
    for (int i = 0; i < channels->getSize(); i++)
        setEndBehavior(i, code);
}

float SplineOrLinearHandler::getChannelValue(int index) {
    SplineOrLinear* channel = getChannel(index);
    // A null channel reads as 0, the same value as a channel that no envelope filled.
    return channel ? channel->getValue() : 0.0f;
}

void SplineOrLinearHandler::empty(int index, float value) {
    SplineOrLinear* channel = getChannel(index);
    if (channel)
        channel->empty(value);
}

void SplineOrLinearHandler::behaviorHandler(float step, float firstFrame, float numberOfSceneFrames) {
    for (int i = 0; i < channels->getSize(); i++) {
        SplineOrLinear* channel = getChannel(i);
        // A channel that no envelope filled is skipped and keeps the value 0.
        if (!channel || !channel->hasValues())
            continue;
        // Only channels with keys move along the scene clock. setSceneFrame runs only when
        // resetEndOfTime returns false. A channel with values but no keys skips all of this and is
        // just updated.
        if (channel->getKeyCount() > 0) {
            channel->setFirstFrameInScene(firstFrame, numberOfSceneFrames);
            channel->increaseTime(step);
            if (!channel->resetEndOfTime(numberOfSceneFrames))
                channel->setSceneFrame();
        }
        channel->update();
    }
}

void SplineOrLinearHandler::setSceneFrame(float frame) {
    for (int i = 0; i < channels->getSize(); i++) {
        SplineOrLinear* channel = getChannel(i);
        if (channel)
            channel->setSceneFrame(frame);
    }
}

void SplineOrLinearHandler::forceResetTime() {
    for (int i = 0; i < channels->getSize(); i++) {
        SplineOrLinear* channel = getChannel(i);
        if (channel)
            channel->forceResetTime();
    }
}

int SplineOrLinearHandler::getSceneFrame() {
    SplineOrLinear* channel = getChannel(0);
    // The frame comes from channel 0 alone and is truncated by truncFrame. Without that channel
    // the result is 0.
    return channel ? SplineOrLinear::truncFrame(channel->getTime()) : 0;
}
