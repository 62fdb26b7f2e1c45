#ifndef DEMOPLAY_SCENE_CAMERA_H
#define DEMOPLAY_SCENE_CAMERA_H

// Camera: an empty marker class; cameras are EngineObject3d instances of kind 3.
class Camera {
};

#endif
