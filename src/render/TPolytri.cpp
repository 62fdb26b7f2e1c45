#include "render/TPolytri.h"

TPolytri* TPolytri::getInstance()
{
    // Value-initialised: a triangle drawn before any texture was set has no texels and is skipped.
    static TPolytri* instance = new TPolytri();
    return instance;
}

void TPolytri::setTexture(const unsigned int* texels, int width, int height)
{
    texture = texels;
    bool hasTexels = texels != nullptr && width > 0 && height > 0;
    textureTexels = hasTexels ? (unsigned int)width * (unsigned int)height : 0u;
    textureWidth = hasTexels ? (unsigned int)width : 0u;
}
