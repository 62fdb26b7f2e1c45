#ifndef DEMOPLAY_SCENE_LIGHT_H
#define DEMOPLAY_SCENE_LIGHT_H

// Light: an empty marker class; lights are EngineObject3d instances of kind 2.
class Light {
};

#endif
