// The engine facade: shared registries, the scene registry and the shown list.

#include "engine/Engine3d.h"

#include <sys/stat.h>

#include "assets/Mesh.h"
#include "scene/LwsLoader.h"
#include "assets/SGI.h"
#include "core/ObjectLinkedList.h"
#include "core/StringTools.h"
#include "core/System.h"
#include "engine/Scene3d.h"
#include "render/BandRenderer.h"
#include "scene/SceneNode.h"

// A null renderer means scenes fill frames without workers; the texture registry starts with an
// empty SGI entry named "NULL".
Engine3d::Engine3d(const DataFolder& dataFolder)
    : lwoList(new ObjectLinkedList<Mesh>()), textureList(new ObjectLinkedList<SGI>()),
      textureList2(new ObjectLinkedList<SGI>()), sceneList(new ObjectLinkedList<Scene3d>()), renderer(nullptr),
      data(dataFolder) {
    textureList->addLast(new SGI(), String("NULL"));
}

// Scenes borrow the meshes, textures and screen handle, and their nodes hold
// pointers into them: the scenes go first.
Engine3d::~Engine3d() {
    delete sceneList;
    delete lwoList;
    delete textureList;
    delete textureList2;
    delete renderer;
}

// The workers start here, once; every scene, registered or still to come, fills on them.
void Engine3d::setRenderThreads(int threads) {
    // One thread or fewer leaves no renderer. The new renderer (or none) goes to each registered
    // scene here, and to later scenes in addSceneSoftware.
    delete renderer;
    renderer = threads > 1 ? new BandRenderer(threads) : nullptr;
    if (sceneList == nullptr)
        return;
    for (ObjectLinkedListElement<Scene3d>* e = sceneList->first; e != nullptr; e = e->next)
        e->object->setRenderer(renderer);
}

// A file argument with a '/' followed by more text is a path, named as the
// demo's files name files; anything else is a scene name below data/Scene.
String Engine3d::scenePath(const String& file, const DataFolder& data) {
    // E.g. "intro" gives data.file("Scene/") + "intro.lws", while "Scene/intro.lws" has the tail
    // "intro.lws" and is resolved as a path.
    String tail = StringTools::partAfterLast(file, '/');
    if (tail.getLength() > 0)
        return data.resolve(file);
    return data.file("Scene/") + file + ".lws";
}

const DataFolder& Engine3d::dataFolder() const {
    return data;
}

FileLookup* Engine3d::fileLookup() {
    return &files;
}

// A name already registered keeps its first scene. A scene is registered even when its file could
// not be read, so sceneFileProblem can inspect it afterwards. Its name is printed.
void Engine3d::addSceneSoftware(String name, String file) {
    if (sceneList == nullptr)
        return;
    String path = scenePath(file, data);
    if (sceneList->getObject(name) != nullptr)
        return;
    Scene3d* scene = new Scene3d(textureList, textureList2, lwoList, true, data, &files);
    scene->setRenderer(renderer);
    scene->lwsLoad(path);
    sceneList->addLast(scene, name);
    System::println(name);
}

namespace {

// A lookup that finds nothing gives a String without text, which counts as missing, as does
// anything that is not a regular file.
bool fileExists(const String& path, FileLookup* files) {
    String found = files->findFile(path); // the loaders forgive letter case
    struct stat info;
    return found.getBuffer() != nullptr && ::stat(found.getBuffer(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

// Checks run in order: the file or its companion path must exist, then the scene must have read
// it, then the header must be present. Each fault is a fixed string; null means the scene is fine.
const char* Engine3d::sceneFileProblem(const String& name, Scene3d* scene, const DataFolder& data, FileLookup* files) {
    const String path = scenePath(name, data);
    if (!fileExists(path, files) && !fileExists(LwsLoader::companionPath(path), files))
        return "not found";
    if (scene == nullptr || !scene->sceneFileRead())
        return "cannot be read";
    if (!scene->sceneHeaderFound())
        return "is not a scene file (no \"LWSC\" header)";
    return nullptr;
}

void Engine3d::setCacheReading(bool preferCaches) {
    files.setCacheReading(preferCaches);
}

Scene3d* Engine3d::getScene(String name) {
    return sceneList != nullptr ? sceneList->getObject(name) : nullptr;
}

// Emptying the show list first leaves the named scene as the only one run.
void Engine3d::setScene(String name) {
    sceneShowList.removeAllStrings();
    showScene(name);
}

// Every showing resets the scene and turns off its lights. An unknown name is still added to the
// list, and run skips it.
void Engine3d::showScene(String name) {
    Scene3d* scene = getScene(name);
    if (scene != nullptr) {
        scene->forceResetScene();
        scene->disableLights();
    }
    sceneShowList.addLast(name);
}

// Shown scenes advance in the order they were shown, each by the same step.
void Engine3d::run(float step) {
    for (StringElement* element = sceneShowList.first; element != nullptr; element = element->next) {
        Scene3d* scene = getScene(element->value);
        if (scene != nullptr)
            scene->run(step);
    }
}

void Engine3d::setViewPort(String name, int x, int y, int width, int height) {
    Scene3d* scene = getScene(name);
    if (scene != nullptr)
        scene->setViewPort(x, y, width, height);
}

void Engine3d::setBackGroundColour(String name, unsigned char r, unsigned char g, unsigned char b) {
    Scene3d* scene = getScene(name);
    if (scene != nullptr)
        scene->setBackGroundColour(r, g, b);
}

void Engine3d::setClearBackBufferWithColour(String name, bool clear) {
    Scene3d* scene = getScene(name);
    if (scene != nullptr)
        scene->setClearBackBufferWithColour(clear);
}

void Engine3d::setTransparent(String name, String node, String instance, bool transparent) {
    Scene3d* scene = getScene(name);
    if (scene != nullptr)
        scene->setTransparent(node, instance, transparent);
}

// -1 for an unknown scene, so a caller's "counter above 0" test treats it as unfinished.
int Engine3d::getSceneTurnCounter(String name) {
    Scene3d* scene = getScene(name);
    return scene != nullptr ? scene->getSceneTurnCounter() : -1;
}
