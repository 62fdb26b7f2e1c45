#ifndef DEMOPLAY_SCENE_LIGHTOBJECT_H
#define DEMOPLAY_SCENE_LIGHTOBJECT_H

class ObjectInstance;

// LightObject: a borrowed light instance, the element of a scene's light list.
// Owns nothing.
class LightObject {
public:
    explicit LightObject(ObjectInstance* light) : light(light) {}

    ObjectInstance* light; // borrowed, kind 2
};

#endif
