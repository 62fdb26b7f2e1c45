#ifndef DEMOPLAY_SCENE_COLLISIONOBJECTOBJECT_H
#define DEMOPLAY_SCENE_COLLISIONOBJECTOBJECT_H

class CollisionObject;

// CollisionObjectObject: a borrowed collision record pointer. Owns nothing.
class CollisionObjectObject {
public:
    explicit CollisionObjectObject(CollisionObject* record) : record(record) {}

    CollisionObject* record; // borrowed
};

#endif
