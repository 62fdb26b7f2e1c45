#pragma once

// Bone3dMatrix: one skinning matrix (inverse rest transform times animated
// transform) of a boned object. Starts as the identity so that a matrix that was
// never updated moves nothing.
class Bone3dMatrix {
public:
    Bone3dMatrix() {
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++)
                matrix[r][c] = r == c ? 1.0f : 0.0f;
    }

    float matrix[4][4]; // row vectors, translation in row 3
};
