#pragma once

class ObjectInstance;
class SceneNode;

// CollisionObject: one collision record of an instance: ground contact, a
// collision event or a sight volume, tying the instance to others. The player
// never creates one; the per-frame collision step only dispatches on the type.
// Kept (with its tests) as part of the engine's collision support.
class CollisionObject {
public:
    // Record types seen by the collision step; every other value is ground contact.
    enum Type {
        TYPE_GROUND = 1,     // fall onto a collision mesh
        TYPE_EVENT = 2,      // collision event
        TYPE_EVENT_STOP = 3, // collision event, stops the item
        TYPE_SIGHT = 4       // sight volume of the view test
    };

    CollisionObject(); // type 1, no links, all zero

    ObjectInstance* item;      // the moving instance (borrowed)
    ObjectInstance* ground;    // the collision mesh instance
    ObjectInstance* others[5]; // further participants
    SceneNode* node;           // a node of the record (borrowed)
    float heightOffset;        // item height above its origin
    float heightOffsetGround;  // ground height offset
    float landingHeight;       // height of the last contact
    float fallSpeed;           // frames^-1, current fall speed
    float fallSpeedMin;        // limits of the fall speed
    float fallSpeedMax;
    bool firstContact; // no contact seen yet
    bool flagA;        // two record-specific flags
    bool flagB;
    int type; // a Type code
};
