#ifndef DEMOPLAY_ASSETS_SGIOBJECT_H
#define DEMOPLAY_ASSETS_SGIOBJECT_H

class SGI;

// SGIObject: a plain holder of one borrowed texture. It never deletes the texture.
class SGIObject {
public:
    explicit SGIObject(SGI* texture); // borrows texture (may be null)
    ~SGIObject();                     // does nothing: the texture is not owned

    SGI* getSGI() const; // the held texture; null when none

    SGI* sgi; // borrowed, never deleted here
};

#endif
