#pragma once

#include <string>
#include <vector>

class ImportedMesh;

// VertexeWriter: writes an ImportedMesh as the player's text render mesh
// (.vertexe): the header, one "Points" record per triangle, one "Vertex"
// record per position, the texture table, one "Polygon" record per triangle
// with its corners' texture coordinates, its surface's colour and its texture
// number. Numbers are plain decimals (the player's number reader takes no
// exponent), written at most 6 places after the point.
// Read back by Mesh::readRenderMesh (src/assets/Mesh.cpp): the two change together.
class VertexeWriter {
public:
    // textureNames: the table, as the player opens the files (data/texturer/...);
    // surfaceTexture: per mesh surface, its position in the table or -1.
    static std::string text(const ImportedMesh& mesh, const std::vector<std::string>& textureNames,
                            const std::vector<int>& surfaceTexture);
    // The same written to path through a temporary file; false when it cannot be written.
    static bool write(const std::string& path, const ImportedMesh& mesh, const std::vector<std::string>& textureNames,
                      const std::vector<int>& surfaceTexture);
    static void appendNumber(std::string& out, double value); // plain decimal, trailing zeros dropped
};
