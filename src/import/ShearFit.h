#pragma once

// ShearFit: the player scales an item only along its own axes, so a node that
// a parent's uneven scale shears is written as the turn and the scales along
// the turned axes that carry its mesh's vertices nearest to where the file's
// matrix carries them (least squares, weighted by the mesh's spread).
class ShearFit {
public:
    // m: the node's 3x3 world matrix (column vectors); spread: the mesh's root
    // mean square along its axes. r: the turn, d: the scales along its axes.
    static void fitTurnAndScale(const double m[3][3], const double spread[3], double r[3][3], double d[3]);

private:
    static void nearestRotation(const double m[3][3], double r[3][3]);
};
