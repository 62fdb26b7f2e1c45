#ifndef DEMOPLAY_SCENE_SCENENODEREF_H
#define DEMOPLAY_SCENE_SCENENODEREF_H

class SceneNode;

// SceneNodeRef: a borrowed scene node pointer, the element of the scene's
// node orderings. Owns nothing.
class SceneNodeRef {
public:
    explicit SceneNodeRef(SceneNode* object) : object(object) {}

    SceneNode* object; // borrowed
};

#endif
