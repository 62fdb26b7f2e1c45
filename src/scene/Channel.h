#pragma once

class FloatArrayList;
class FloatLinkedList;
class IntArrayList;
class IntLinkedList;

// Channel: one keyframe channel. Keys (value, frame, linear flag, tension,
// continuity, bias) are interpolated linearly or by a Hermite spline; the channel keeps
// its own clock (the scene frame) and rules for the time before the first key and after
// the last one. All times are in animation frames and may be fractional.
class Channel {
public:
    // Behaviour codes before the first key (pre) and after the last key (end).
    enum Behavior {
        BEHAVIOR_RESET = 0,         // hold, as 1
        BEHAVIOR_CONSTANT = 1,      // hold at the end value
        BEHAVIOR_REPEAT = 2,        // cycle the motion
        BEHAVIOR_OSCILLATE = 3,     // cycle it, running backwards
        BEHAVIOR_OFFSET_REPEAT = 4, // cycle, shifted by last - first value
        BEHAVIOR_LINEAR = 5         // extend the end segment as a line
    };

    Channel();                        // no keys, behaviours 1
    ~Channel();                       // deletes the six key arrays
    Channel(const Channel&) = delete; // owns its key arrays
    Channel& operator=(const Channel&) = delete;

    // Key storage: each copies the list into an array (the caller keeps the list); null is ignored.
    // They drop the cached keys until the next init().
    void addChannel(FloatLinkedList* values);        // key values
    void addMotionFrame(FloatLinkedList* frames);    // key frames, ascending
    void setLinearFlags(IntLinkedList* linearFlags); // non-zero: straight segment to next key
    void addTension(FloatLinkedList* list);
    void addContinuity(FloatLinkedList* list);
    void addBias(FloatLinkedList* list);
    void init();             // caches the keys, then update()
    void empty(float value); // one key: value at frame 0

    // Clock
    void setFirstFrameInScene(float firstFrame, float numberOfSceneFrames); // first call only
    void increaseTime(float step);                                          // no effect with fewer than 2 keys
    void setSceneFrame(float frame);                                        // derive the time; NaN/inf ignored
    void setSceneFrame();                                                   // re-apply the current scene frame
    bool resetEndOfTime(float numberOfSceneFrames);                         // true when it wrapped or held
    void forceResetTime();                                                  // restart at scene frame 0
    void storeTime();                                                       // saved time = time
    void restoreTime();                                                     // time = saved time

    // Time ranges of the scene frame against the absolute key times
    bool preTime() const;      // before the first key
    bool afterPreTime() const; // first <= frame < last key
    bool endTime() const;      // at or after the last key
    void calcPreTime();        // time from the pre behaviour
    void calcAfterPreTime();   // time = frame - first key
    void calcEndTime();        // time from the end behaviour

    void update();                        // recompute the value
    static float div(float a, float b);   // a/b when b > 0, else 0
    static int truncFrame(double frames); // toward zero; NaN 0; clamped to int

    // Accessors
    float getValue() const { return value; }             // the channel's output
    float getTime() const { return time; }               // frames since the first key
    float getSceneFrame() const { return sceneFrame; }   // the channel's scene clock
    int getKeyCount() const { return keyCount; }         // as cached by init()
    bool hasValues() const { return values != nullptr; } // false: never filled
    int getLength() const { return length; }             // trunc(last) - trunc(first key frame)
    int getFrameOffset() const { return frameOffset; }   // frames the scene start shifts keys
    int getPreBehavior() const { return preBehavior; }
    int getEndBehavior() const { return endBehavior; }
    void setPreBehavior(int code) { preBehavior = code; }
    void setEndBehavior(int code) { endBehavior = code; }
    void setHoldAtSceneEnd(bool hold) { holdAtSceneEnd = hold; } // end behaviour 1 holds the scene end

private:
    float firstKeyTime() const;                // frame[0] + frame offset
    float lastKeyTime() const;                 // frame[n-1] + frame offset
    float keyTime(int k) const;                // frame[k] + frame offset
    int findSegment(float absoluteTime) const; // s of the evaluation, 0..n-2
    void chooseSegmentKeys(int segment);       // fills segmentKeys
    float spline(float absoluteTime) const;    // Hermite over segmentKeys
    float linear(float absoluteTime) const;    // line key 1 -> key 2
    void setValue(float result);               // keeps the old value if not finite
    void deleteKeys();

    float savedTime;           // frames, storeTime/restoreTime
    int endBehavior;           // code after the last key
    int preBehavior;           // code before the first key
    float value;               // output of update()
    float numberOfSceneFrames; // scene length in frames
    float time;                // frames relative to the first key
    float sceneFrame;          // the scene's frame as seen here
    FloatArrayList* values;    // key values (owned)
    bool holdAtSceneEnd;       // end 1 holds instead of wrapping
    int keyCount;              // cached by init()
    int segmentKeys[4];        // keys last used for interpolation
    float* valueData;          // raw arrays cached by init()
    float* frameData;
    float* tensionData;
    float* continuityData;
    float* biasData;
    int preRepeatCount;        // cycle number, offset repeat before
    int endRepeatCount;        // cycle number, offset repeat after
    FloatArrayList* frames;    // key frames (owned)
    IntArrayList* linearFlags; // per key linear flag (owned)
    FloatArrayList* tension;   // per key (owned; not evaluated)
    FloatArrayList* continuity;
    FloatArrayList* bias;
    int length;        // frames between first and last key
    int frameOffset;   // trunc(-first scene frame) or 0
    bool offsetSet;    // length and offset are fixed
    bool framesAscend; // init(): the search may start at the last segment
};
