// CollisionObject: a collision record's construction.
#include "scene/CollisionObject.h"

// Every field is set here except others, and firstContact starts true while both flags start
// false.
CollisionObject::CollisionObject()
    : item(nullptr), ground(nullptr), node(nullptr), heightOffset(0.0f), heightOffsetGround(0.0f), landingHeight(0.0f),
      fallSpeed(0.0f), fallSpeedMin(0.0f), fallSpeedMax(0.0f), firstContact(true), flagA(false), flagB(false),
      type(TYPE_GROUND) {
    // The initializer list leaves the others array uninitialised, so all five slots are cleared to
    // null here.
    for (int i = 0; i < 5; i++)
        others[i] = nullptr;
}
