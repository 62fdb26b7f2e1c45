#ifndef DEMOPLAY_SCENE_POINTLISTOBJECT_H
#define DEMOPLAY_SCENE_POINTLISTOBJECT_H

// PointListObject: an owned array of vertex indices (a bone's per-vertex point list).
class PointListObject {
public:
    PointListObject(int* points, int count) : points(points), count(count) {} // takes a new[] array
    ~PointListObject() { delete[] points; }

    int* points; // owned, new[]
    int count;   // entries in points

private:
    PointListObject(const PointListObject&) = delete;
    PointListObject& operator=(const PointListObject&) = delete;
};

#endif
