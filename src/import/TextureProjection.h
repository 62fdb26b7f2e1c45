#pragma once

// TextureProjection: lays a surface's picture onto points the way a LightWave
// surface's image map does when the object carries no UV map: planar along an
// axis, wrapped round a cylinder or a sphere about an axis, or cubic (planar
// along each polygon's own main axis). Positions are taken relative to the
// map's centre; planar maps divide them by the map's size, a cylinder only its
// height along the axis, a sphere not at all. v is 0 at the picture's top.
//
// Round an axis the map works in a frame whose "up" is that axis: for y it is
// the object's own (x, y, z); for x it is (-z, x, -y); for z (x, z, -y). The
// picture's left edge (the seam) lies on the frame's -x side, and u grows from
// there through -z, +x and +z: seen from -z, the side the modeller's front
// view looks from, the picture runs left to right, its middle at +x.
// Cylinders take v from the height along the axis (top at +axis), spheres
// from the latitude (top at the +axis pole). widthWraps repeats the picture
// round the axis, heightWraps from pole to pole on a sphere.
class TextureProjection {
public:
    enum Kind { NONE = -1, PLANAR = 0, CYLINDRICAL = 1, SPHERICAL = 2, CUBIC = 3, FRONT = 4, UV = 5 };

    // axis: the map's axis, or for cubic maps the polygon's main axis
    // (mainAxis); 0 x, 1 y, 2 z.
    void map(float x, float y, float z, int axis, float& u, float& v) const;
    // The axis a polygon of this normal faces most: x before y before z when
    // two are equal.
    static int mainAxis(double nx, double ny, double nz);
    bool wraps() const; // cylindrical or spherical: u has a seam

    int kind = NONE;
    int axis = 1;                                // 0 x, 1 y, 2 z
    float center[3] = {0.0f, 0.0f, 0.0f};        // object units
    float size[3] = {1.0f, 1.0f, 1.0f};          // object units the picture spans
    float widthWraps = 1.0f, heightWraps = 1.0f; // repeats round the axis and from pole to pole
};
