#ifndef DEMOPLAY_SCENE_INSTANCEREF_H
#define DEMOPLAY_SCENE_INSTANCEREF_H

class ObjectInstance;

// InstanceRef: a borrowed instance pointer, the element of bone lists,
// pair lists and parent chains. Owns nothing.
class InstanceRef {
public:
    explicit InstanceRef(ObjectInstance* object) : object(object) {}

    ObjectInstance* object; // borrowed
};

#endif
