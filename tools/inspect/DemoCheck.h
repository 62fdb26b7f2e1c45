// DemoCheck: demoplay-inspect's whole-demo check. Loads a demo folder as the
// player would (every playlist record, scene, object, mesh and texture, and
// the soundtrack) without writing any cache, and lists each problem
// once with its file and what to do, then a summary line.
#pragma once

#include <string>

template <class T> class ObjectLinkedList;
class Mesh;
class SGI;
class DataFolder;
class ProblemReport;

class DemoCheck {
public:
    // The data folder (the one holding scene.txt) of path, given that folder
    // or the one holding it as data/; empty when path is neither.
    static std::string dataFolderOf(const std::string& path);

    // The whole check; exit status 1 when something would not play as written
    // (a missing or unusable file, a dropped record, a stale cache), else 0.
    static int run(const std::string& given);

    // Caches older than the files they were made from, reported as problems.
    static void reportStaleCaches(ObjectLinkedList<Mesh>& meshes, ObjectLinkedList<SGI>& textures,
                                  ProblemReport& report);
    static void reportStaleSceneCompanion(const std::string& scenePath, ProblemReport& report);

    // Path of a file in the data folder as the player names it.
    static std::string dataFile(const DataFolder& data, const char* inside);

    // What a file looks like when it is none of the kinds the inspector reads
    // ("a PNG image", "MPEG audio", "a folder" ...); empty when it cannot tell.
    static std::string fileKind(const std::string& path);
};
