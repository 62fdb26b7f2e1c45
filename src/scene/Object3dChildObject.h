#ifndef DEMOPLAY_SCENE_OBJECT3DCHILDOBJECT_H
#define DEMOPLAY_SCENE_OBJECT3DCHILDOBJECT_H

class EngineObject3d;

// Object3dChildObject: a borrowed instance pointer, the element of bone lists,
// pair lists and parent chains. Owns nothing.
class Object3dChildObject {
public:
    explicit Object3dChildObject(EngineObject3d* object) : object(object) {}

    EngineObject3d* object; // borrowed
};

#endif
