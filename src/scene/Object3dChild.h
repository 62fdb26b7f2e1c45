#ifndef DEMOPLAY_SCENE_OBJECT3DCHILD_H
#define DEMOPLAY_SCENE_OBJECT3DCHILD_H

// Object3dChild: an empty marker class; the instances of a node are EngineObject3d.
class Object3dChild {
};

#endif
