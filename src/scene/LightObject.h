#ifndef DEMOPLAY_SCENE_LIGHTOBJECT_H
#define DEMOPLAY_SCENE_LIGHTOBJECT_H

class EngineObject3d;

// LightObject: a borrowed light instance, the element of a scene's light list.
// Owns nothing.
class LightObject {
public:
    explicit LightObject(EngineObject3d* light) : light(light) {}

    EngineObject3d* light; // borrowed, kind 2
};

#endif
