#ifndef DEMOPLAY_SCENE_OBJECT3DOBJECT_H
#define DEMOPLAY_SCENE_OBJECT3DOBJECT_H

class Object3d;

// Object3dObject: a borrowed scene node pointer, the element of the scene's
// node orderings. Owns nothing.
class Object3dObject {
public:
    explicit Object3dObject(Object3d* object) : object(object) {}

    Object3d* object; // borrowed
};

#endif
