// The player's text render mesh written from an imported model.
#include "import/VertexeWriter.h"

#include <cmath>
#include <cstdio>

#include "import/ImportedMesh.h"
#include "core/FileTools.h"

void VertexeWriter::appendNumber(std::string& out, double value) {
    // NaN and infinities are written as 0, so every field holds a number.
    if (!std::isfinite(value))
        value = 0.0;
    char buffer[64];
    // beyond 1e15 "%f" would still be plain, but no model of the player is that large
    int length = std::snprintf(buffer, sizeof buffer, "%.6f", value);
    // If snprintf fails or truncates its output, the whole value is written as "0".
    if (length <= 0 || length >= static_cast<int>(sizeof buffer)) {
        out += '0';
        return;
    }
    // Trailing zeros are trimmed, so "1.500000" becomes "1.5" and "2.000000" becomes "2." and then
    // "2" after the next step.
    while (length > 1 && buffer[length - 1] == '0')
        length--;
    if (buffer[length - 1] == '.')
        length--;
    // A tiny negative value such as -0.0000001 prints as "-0.000000" and trims to "-0", which is
    // written as "0" here.
    if (length == 2 && buffer[0] == '-' && buffer[1] == '0')
        length = 0; // -0 reads as 0 anyway
    if (length == 0) {
        out += '0';
        return;
    }
    out.append(buffer, static_cast<size_t>(length));
}

std::string VertexeWriter::text(const ImportedMesh& mesh, const std::vector<std::string>& textureNames,
                                const std::vector<int>& surfaceTexture) {
    std::string out;
    const size_t triangles = mesh.triangles.size();
    // The reservation is only an estimate to avoid repeated growth; the output does not depend on
    // it.
    out.reserve(triangles * 160 + mesh.x.size() * 48 + 256);
    out += "VertexList NumberOfPolygons: " + std::to_string(triangles) +
           " NumberOfVertices: " + std::to_string(mesh.x.size()) + "\n";
    for (const ImportedMesh::Triangle& t : mesh.triangles) {
        out += "Points Point1: " + std::to_string(t.corner[0]) + " Point2: " + std::to_string(t.corner[1]) +
               " Point3: " + std::to_string(t.corner[2]) + "\n";
    }
    for (size_t i = 0; i < mesh.x.size(); i++) {
        out += "Vertex X: ";
        appendNumber(out, mesh.x[i]);
        out += " Y: ";
        appendNumber(out, mesh.y[i]);
        out += " Z: ";
        appendNumber(out, mesh.z[i]);
        out += '\n';
    }
    out += "TextureSize " + std::to_string(textureNames.size()) + "\n";
    for (const std::string& name : textureNames)
        out += "TextureName " + name + "\n";
    // The labels alternate U and V for each of the three corners, and the first label starts the
    // record.
    static const char* const labels[6] = {"Polygon U1: ", " V1: ", " U2: ", " V2: ", " U3: ", " V3: "};
    for (const ImportedMesh::Triangle& t : mesh.triangles) {
        for (int k = 0; k < 3; k++) {
            out += labels[2 * k];
            appendNumber(out, t.u[k]);
            out += labels[2 * k + 1];
            appendNumber(out, t.v[k]);
        }
        // A triangle whose surface index is outside mesh.surfaces gets colour 0 and texture -1.
        int colour = 0, texture = -1;
        if (t.surface >= 0 && static_cast<size_t>(t.surface) < mesh.surfaces.size()) {
            const ImportedMesh::Surface& s = mesh.surfaces[static_cast<size_t>(t.surface)];
            // Each channel is clamped to 0..255 and rounded, so 0.5 gives 128.
            auto byte = [](float c) { return c <= 0.0f ? 0 : c >= 1.0f ? 255 : static_cast<int>(c * 255.0f + 0.5f); };
            // The colour is packed as red, green, blue from the high byte down, so (1, 0.5, 0)
            // gives 255 * 65536 + 128 * 256 = 16744448.
            colour = byte(s.red) << 16 | byte(s.green) << 8 | byte(s.blue);
            // When surfaceTexture is shorter than the surface list, the texture stays -1.
            if (static_cast<size_t>(t.surface) < surfaceTexture.size())
                texture = surfaceTexture[static_cast<size_t>(t.surface)];
        }
        out += " Colour: " + std::to_string(colour) + " Texture: " + std::to_string(texture) + "\n";
    }
    return out;
}

bool VertexeWriter::write(const std::string& path, const ImportedMesh& mesh,
                          const std::vector<std::string>& textureNames, const std::vector<int>& surfaceTexture) {
    const std::string bytes = text(mesh, textureNames, surfaceTexture);
    FileTools files;
    return files.replaceFile(path.c_str(), bytes.data(), static_cast<int>(bytes.size())) == FileTools::Result::DONE;
}
