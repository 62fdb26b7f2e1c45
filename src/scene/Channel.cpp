// Channel: key storage, linear and Hermite interpolation, and the rules before the first and after the last key.
#include "scene/Channel.h"

#include "core/FloatArrayList.h"
#include "core/FloatLinkedList.h"
#include "core/IntArrayList.h"
#include "core/IntLinkedList.h"

#include <climits>
#include <cmath>
#include <cstdint>

Channel::Channel()
    : savedTime(0.0f), endBehavior(BEHAVIOR_CONSTANT), preBehavior(BEHAVIOR_CONSTANT), value(0.0f),
      numberOfSceneFrames(0.0f), time(0.0f), sceneFrame(0.0f), values(nullptr), holdAtSceneEnd(true),
      keyCount(0), segmentKeys{0, 0, 0, 0}, valueData(nullptr), frameData(nullptr), tensionData(nullptr),
      continuityData(nullptr), biasData(nullptr), preRepeatCount(0), endRepeatCount(0), frames(nullptr),
      linearFlags(nullptr), tension(nullptr), continuity(nullptr), bias(nullptr), length(0), frameOffset(0),
      offsetSet(false), framesAscend(true) {}

Channel::~Channel() {
    deleteKeys();
}

void Channel::deleteKeys() {
    delete values;
    delete frames;
    delete linearFlags;
    delete tension;
    delete continuity;
    delete bias;
    values = frames = tension = continuity = bias = nullptr;
    linearFlags = nullptr;
}

// ---------------------------------------------------------------- key storage

// Replaces the array held in slot by a copy of list. The cached raw pointers may point
// into the array being deleted, so the channel forgets its keys until the next init().
template <class Array, class List> static void replaceKeyArray(Array*& slot, List* list) {
    if (!list)
        return;
    Array* copy = list->clone();
    delete slot;
    slot = copy;
}

void Channel::addChannel(FloatLinkedList* list) {
    replaceKeyArray(values, list);
    keyCount = 0;
    valueData = frameData = tensionData = continuityData = biasData = nullptr;
}

void Channel::addMotionFrame(FloatLinkedList* list) {
    replaceKeyArray(frames, list);
    keyCount = 0;
    valueData = frameData = tensionData = continuityData = biasData = nullptr;
}

void Channel::setLinearFlags(IntLinkedList* list) {
    replaceKeyArray(linearFlags, list);
}

void Channel::addTension(FloatLinkedList* list) {
    replaceKeyArray(tension, list);
    tensionData = nullptr;
}

void Channel::addContinuity(FloatLinkedList* list) {
    replaceKeyArray(continuity, list);
    continuityData = nullptr;
}

void Channel::addBias(FloatLinkedList* list) {
    replaceKeyArray(bias, list);
    biasData = nullptr;
}

static float* rawData(FloatArrayList* list) {
    return list ? list->buffer : nullptr;
}

void Channel::init() {
    // Mended: the key count used to come from the values alone, so a frame list
    // shorter than the values (a truncated motion block) was read past its end. Only
    // keys that have both a value and a frame count. Pinned by
    // ChannelTest.framesShorterThanValuesLimitKeys.
    keyCount = 0;
    if (values && frames && values->buffer && frames->buffer) {
        keyCount = values->size < frames->size ? values->size : frames->size;
        if (keyCount < 0)
            keyCount = 0;
    }
    valueData = rawData(values);
    frameData = rawData(frames);
    tensionData = rawData(tension);
    continuityData = rawData(continuity);
    biasData = rawData(bias);

    // The segment search may resume from the last segment only when the frames ascend
    // (NaN frames count as out of order); otherwise it scans from the first key.
    framesAscend = true;
    for (int k = 0; k + 1 < keyCount; k++)
        if (!(frameData[k] <= frameData[k + 1]))
            framesAscend = false;
    for (int j = 0; j < 4; j++)
        segmentKeys[j] = 0;

    length = 0;
    update();
}

void Channel::empty(float keyValue) {
    deleteKeys();
    values = new FloatArrayList(1);
    frames = new FloatArrayList(1);
    linearFlags = new IntArrayList(1);
    tension = new FloatArrayList(1);
    continuity = new FloatArrayList(1);
    bias = new FloatArrayList(1);
    values->setFloat(keyValue, 0);
    init();
}

// ---------------------------------------------------------------- clock

int Channel::truncFrame(double frames) {
    // One saturating truncation for every frame computation: a plain cast of NaN or of
    // a value beyond the int range is undefined behaviour.
    if (std::isnan(frames))
        return 0;
    if (frames >= (double)INT_MAX)
        return INT_MAX;
    if (frames <= (double)INT_MIN)
        return INT_MIN;
    return (int)frames;
}

static int clampToInt(int64_t v) {
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return (int)v;
}

void Channel::setFirstFrameInScene(float firstFrame, float sceneFrames) {
    if (offsetSet)
        return;
    numberOfSceneFrames = sceneFrames;
    frameOffset = firstFrame < 0.0f ? truncFrame(-(double)firstFrame) : 0;
    length = 0;
    if (keyCount > 0)
        length = clampToInt((int64_t)truncFrame(frameData[keyCount - 1]) - truncFrame(frameData[0]));
    offsetSet = true;
}

void Channel::increaseTime(float step) {
    if (keyCount <= 1)
        return;
    // Mended: a NaN or infinite step (or one that overflows the clock) made the scene
    // frame NaN for good, and every later value with it. Such a step is ignored.
    // Pinned by ChannelTest.badStepsKeepValueFinite.
    if (!std::isfinite(step) || !std::isfinite(sceneFrame + step) || !std::isfinite(time + step))
        return;
    time += step;
    sceneFrame += step;
    update();
}

void Channel::setSceneFrame(float frame) {
    // A NaN or infinite frame would stop the clock for good (every later step and wrap
    // keeps it NaN); it is ignored like a bad step.
    if (keyCount <= 1 || !std::isfinite(frame))
        return;
    sceneFrame = frame;
    if (preTime())
        calcPreTime();
    if (afterPreTime())
        calcAfterPreTime();
    if (endTime())
        calcEndTime();
    update();
}

void Channel::setSceneFrame() {
    setSceneFrame(sceneFrame);
}

bool Channel::resetEndOfTime(float sceneFrames) {
    const float wrapPoint = sceneFrames - 1.0f;
    if (sceneFrame < wrapPoint)
        return false;
    // Mended: a scene of less than two frames has no positive period; subtracting
    // it pushed the clock forward every frame. Such a scene restarts the channel at
    // frame 0. Pinned by ChannelTest.sceneWithoutLengthRestartsClock.
    float target;
    if (!(wrapPoint > 0.0f))
        target = 0.0f;
    else if (holdAtSceneEnd && endBehavior == BEHAVIOR_CONSTANT)
        target = wrapPoint;
    else
        target = sceneFrame - wrapPoint;
    setSceneFrame(target);
    update();
    return true;
}

void Channel::forceResetTime() {
    sceneFrame = time;
    setSceneFrame(0.0f);
    update();
}

void Channel::storeTime() {
    savedTime = time;
}

void Channel::restoreTime() {
    time = savedTime;
}

// ---------------------------------------------------------------- time ranges

float Channel::keyTime(int k) const {
    return frameData[k] + (float)frameOffset;
}

float Channel::firstKeyTime() const {
    return keyCount > 0 ? keyTime(0) : 0.0f;
}

float Channel::lastKeyTime() const {
    return keyCount > 0 ? keyTime(keyCount - 1) : 0.0f;
}

bool Channel::preTime() const {
    return sceneFrame < firstKeyTime();
}

bool Channel::afterPreTime() const {
    return firstKeyTime() <= sceneFrame && sceneFrame < lastKeyTime();
}

bool Channel::endTime() const {
    return sceneFrame >= lastKeyTime();
}

void Channel::calcAfterPreTime() {
    time = sceneFrame - firstKeyTime();
}

// Every division goes through div(), so a zero-length range (all keys at one frame)
// gives 0 instead of an infinity or NaN, and no behaviour loops over cycles.
void Channel::calcPreTime() {
    const float first = firstKeyTime();
    const float frame = sceneFrame;
    const float span = (float)length;
    const float h = (float)truncFrame(first - span * (float)truncFrame(div(first, span)));
    const float cycles = (float)truncFrame(div(frame - h, span));
    const float wrapped = (frame - h) - span * cycles;
    switch (preBehavior) {
    case BEHAVIOR_RESET:
    case BEHAVIOR_CONSTANT:
        time = 0.0f;
        break;
    case BEHAVIOR_REPEAT:
        time = h > frame ? frame + (span - h) : wrapped;
        break;
    case BEHAVIOR_OSCILLATE:
        time = (h > frame || cycles == 0.0f) ? frame + (span - h) : wrapped;
        break;
    case BEHAVIOR_OFFSET_REPEAT:
        time = h > frame ? frame + (span - h) : wrapped;
        preRepeatCount =
            h > frame ? truncFrame(div(first - h, span) + 1.0f) : truncFrame(div(first - frame - 1.0f, span) + 1.0f);
        break;
    default:
        break;
    }
}

void Channel::calcEndTime() {
    const float past = sceneFrame - lastKeyTime();
    const float span = (float)length;
    const int cycles = truncFrame(div(past, span));
    switch (endBehavior) {
    case BEHAVIOR_RESET:
    case BEHAVIOR_CONSTANT:
        time = span - 1.0f;
        break;
    case BEHAVIOR_REPEAT:
    case BEHAVIOR_OSCILLATE:
        time = past - span * (float)cycles;
        break;
    case BEHAVIOR_OFFSET_REPEAT:
        time = past - span * (float)cycles;
        endRepeatCount = clampToInt((int64_t)cycles + 1);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- evaluation

float Channel::div(float a, float b) {
    return b > 0.0f ? a / b : 0.0f;
}

int Channel::findSegment(float absoluteTime) const {
    // c = the number of keys from key 1 on that lie before absoluteTime, stopping at
    // the first that does not. Ascending frames let the search resume from the last
    // segment, which makes a frame's search constant time; both give the same c.
    const int n = keyCount;
    int c = 0;
    if (framesAscend) {
        c = segmentKeys[1];
        if (c < 0 || c > n - 1)
            c = 0;
        while (c > 0 && !(keyTime(c) < absoluteTime))
            c--;
    }
    while (c < n - 1 && keyTime(c + 1) < absoluteTime)
        c++;
    return c < n - 2 ? c : n - 2;
}

void Channel::chooseSegmentKeys(int segment) {
    const int n = keyCount;
    int first = segment - 1, second = segment, third = segment + 1, fourth = segment + 2;
    if (n == 1) {
        first = second = third = fourth = 0;
    } else if (n == 2) {
        first = second = 0;
        third = fourth = 1;
    } else if (segment == 0) {
        first = 0;
    } else if (segment == n - 2) {
        fourth = n - 1;
    }
    segmentKeys[0] = first;
    segmentKeys[1] = second;
    segmentKeys[2] = third;
    segmentKeys[3] = fourth;
}

// Keys of the current segment; the ends of a channel with more than two keys get a
// phantom key mirrored through the end key (flat for the oscillating behaviour).
struct SegmentKeys {
    float t[4];
    float v[4];
};

static float hermite(const SegmentKeys& k, float absoluteTime) {
    const float span = k.t[2] - k.t[1];
    const float u = Channel::div(absoluteTime - k.t[1], span);
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float h1 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    const float h2 = 3.0f * u2 - 2.0f * u3;
    const float h3 = u3 - 2.0f * u2 + u;
    const float h4 = u3 - u2;
    const float tangent1 = Channel::div(span, k.t[2] - k.t[0]) * ((k.v[2] - k.v[1]) + (k.v[1] - k.v[0]));
    const float tangent2 = Channel::div(span, k.t[3] - k.t[1]) * ((k.v[2] - k.v[1]) + (k.v[3] - k.v[2]));
    return k.v[1] * h1 + k.v[2] * h2 + tangent1 * h3 + tangent2 * h4;
}

float Channel::spline(float absoluteTime) const {
    const int n = keyCount;
    SegmentKeys k;
    for (int j = 0; j < 4; j++) {
        k.t[j] = keyTime(segmentKeys[j]);
        k.v[j] = valueData[segmentKeys[j]];
    }
    if (n > 2 && segmentKeys[1] == 0) {
        const float first = keyTime(0);
        const float rise = valueData[1] - valueData[0];
        k.t[0] = first - (keyTime(1) - first);
        k.v[0] = preBehavior == BEHAVIOR_OSCILLATE ? valueData[0] + rise : valueData[0] - rise;
    }
    if (n > 2 && segmentKeys[1] == n - 2) {
        const float last = keyTime(n - 1);
        const float rise = valueData[n - 1] - valueData[n - 2];
        k.t[3] = last + (last - keyTime(n - 2));
        k.v[3] = endBehavior == BEHAVIOR_OSCILLATE ? valueData[n - 1] - rise : valueData[n - 1] + rise;
    }
    return hermite(k, absoluteTime);
}

float Channel::linear(float absoluteTime) const {
    const float t1 = keyTime(segmentKeys[1]);
    const float t2 = keyTime(segmentKeys[2]);
    const float v1 = valueData[segmentKeys[1]];
    const float v2 = valueData[segmentKeys[2]];
    return v1 + div(v2 - v1, t2 - t1) * (absoluteTime - t1);
}

void Channel::update() {
    if (!values)
        return;
    const int n = keyCount;
    // Mended: a channel whose lists hold no keys read key 0 of an empty array. It now
    // reads as a channel never filled. Pinned by ChannelTest.zeroKeysGiveZero.
    if (n <= 0) {
        value = 0.0f;
        return;
    }
    const float entryTime = time;
    const float first = firstKeyTime();
    const float last = lastKeyTime();
    float offset = 0.0f;
    if (n > 1) {
        const bool before = preTime();
        const bool after = endTime();
        if (preBehavior == BEHAVIOR_LINEAR && before) {
            setValue(valueData[0] - (first - sceneFrame) * div(valueData[1] - valueData[0], keyTime(1) - first));
            return;
        }
        if (endBehavior == BEHAVIOR_LINEAR && after) {
            const float rise = valueData[n - 1] - valueData[n - 2];
            setValue(valueData[n - 1] + (sceneFrame - last) * div(rise, last - keyTime(n - 2)));
            return;
        }
        const float cycleRise = valueData[n - 1] - valueData[0];
        if (preBehavior == BEHAVIOR_OFFSET_REPEAT && before)
            offset = -cycleRise * (float)preRepeatCount;
        if (endBehavior == BEHAVIOR_OFFSET_REPEAT && after)
            offset = cycleRise * (float)endRepeatCount;
        if (preBehavior == BEHAVIOR_OSCILLATE && before)
            time = (float)length - entryTime;
        if (endBehavior == BEHAVIOR_OSCILLATE && after)
            time = (float)length - time;
    }
    const float absoluteTime = time + first;
    time = entryTime;
    if (!linearFlags)
        return;

    chooseSegmentKeys(n > 1 ? findSegment(absoluteTime) : 0);
    const int start = segmentKeys[1];
    const bool straight = start < linearFlags->size && linearFlags->buffer && linearFlags->buffer[start] != 0;
    setValue((straight ? linear(absoluteTime) : spline(absoluteTime)) + offset);
}

void Channel::setValue(float result) {
    // Mended: a clock far outside the keys (an unknown behaviour code after a huge
    // step) extrapolated the cubic into an infinity or NaN that then spread through
    // every matrix built from the channel. Such a result keeps the previous value.
    // Pinned by ChannelTest.badStepsKeepValueFinite.
    if (std::isfinite(result))
        value = result;
}
