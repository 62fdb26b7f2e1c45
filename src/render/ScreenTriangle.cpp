// ScreenTriangle: the screen-space triangle record handed from the clipper to the mappers.
#include "render/ScreenTriangle.h"

void ScreenTriangle::setTexture(const unsigned int* texels, int width, int height) {
    texture = texels;
    bool hasTexels = texels != nullptr && width > 0 && height > 0;
    textureTexels = hasTexels ? (unsigned int)width * (unsigned int)height : 0u;
    textureWidth = hasTexels ? (unsigned int)width : 0u;
}
