#include "assets/SGIObject.h"

SGIObject::SGIObject(SGI* texture) : sgi(texture) {}

SGIObject::~SGIObject() {}

SGI* SGIObject::getSGI() const {
    return sgi;
}
