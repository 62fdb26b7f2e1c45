#include "render/TriangleBatch.h"

void TriangleBatch::begin(int width, int height, float nearZ, float farZ)
{
    clipper.init(width, height, nearZ, farZ);
    triangles.clear();
    blended.clear();
}

void TriangleBatch::add(const TPolytri& t, bool transparent)
{
    triangles.push_back(t);
    blended.push_back(transparent ? 1 : 0);
}

std::size_t TriangleBatch::getCount() const
{
    return triangles.size();
}
