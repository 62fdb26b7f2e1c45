// One scene: assembly after the scene file is parsed (camera, preview range,
// parent links to node positions, bones) and the per-frame update and draw.

#include "engine/Scene3d.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "scene/LwsLoader.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "math/Matrix4.h"
#include "render/BandRenderer.h"
#include "render/TriangleBatch.h"
#include "scene/ObjectInstance.h"
#include "scene/SceneNode.h"
#include "scene/ParentPairs.h"
#include "scene/ParentTable.h"
#include "scene/Motion.h"

namespace {

const float kClipNear = 0.0f;
const float kClipFar = 1060.0f;
// A viewport larger than this on either side is taken as a mistake: no buffer
// of that size is allocated and nothing is drawn.
const int kMaxViewportSide = 16384;
// Index of a node that has no root: it is neither a tree root nor anyone's child.
const int kNoRoot = -2;

} // namespace

Scene3d::Scene3d(ObjectLinkedList<SGI>* textures, ObjectLinkedList<SGI>* textures2, ObjectLinkedList<Mesh>* meshes,
                 bool softwareRendering, const DataFolder& dataFolder, FileLookup* files)
    : numberOfSceneFrames(0.0f), firstFrame(0.0f), lastFrame(0.0f), textures(textures), textures2(textures2),
      meshes(meshes), data(dataFolder), files(files), sceneNodes(new ObjectArrayList<SceneNode>()),
      visibilityVolume(nullptr), camera(nullptr), companionWriting(true), fileRead(false), headerFound(false),
      viewportSet(false), time(0.0f), clearBackBuffer(false), cameraName("(unnamed)"), viewportWidth(0),
      viewportHeight(0), viewportX(0), viewportY(0), backgroundRed(0), backgroundGreen(0), backgroundBlue(0),
      ambientRed(1.0f), ambientGreen(1.0f), ambientBlue(1.0f), turnCounter(0), softwareRendering(softwareRendering),
      transformPairsBuilt(false), scalePairsBuilt(false), bufferWidth(0), bufferHeight(0), batch(new TriangleBatch()),
      renderer(nullptr), ownRenderer(new BandRenderer(1)) {
    renderer = ownRenderer.get();
}

Scene3d::~Scene3d() = default;

// ---------------------------------------------------------------- node access

int Scene3d::nodeCount() {
    return sceneNodes != nullptr ? sceneNodes->getSize() : 0;
}

SceneNode* Scene3d::nodeAt(int index) {
    return sceneNodes != nullptr ? sceneNodes->getObject(index) : nullptr;
}

ObjectInstance* Scene3d::rootAt(int index) {
    SceneNode* node = nodeAt(index);
    return node != nullptr ? node->root : nullptr;
}

// An item without a motion block has no parent link: it counts as a root.
int Scene3d::rootParentIndex(int index) {
    ObjectInstance* root = rootAt(index);
    if (root == nullptr)
        return kNoRoot;
    if (root->motion == nullptr)
        return -1;
    return root->motion->sceneParentIndex;
}

SceneNode* Scene3d::getSceneNode(const String& name) {
    for (int i = 0; i < nodeCount(); i++) {
        String* nodeName = sceneNodes->getName(i);
        if (nodeName != nullptr && *nodeName == name)
            return sceneNodes->getObject(i);
    }
    return nullptr;
}

// ---------------------------------------------------------------- assembly

void Scene3d::lwsLoad(const char* path) {
    lwsLoad(String(path));
}

void Scene3d::setCompanionWriting(bool enabled) {
    companionWriting = enabled;
}

void Scene3d::lwsLoad(const String& path) {
    LwsLoader loader(textures, textures2, sceneNodes.get(), meshes, data, files);
    loader.setCompanionWriting(companionWriting);
    const LwsReadResult read = loader.read(path);
    fileRead = read.textRead;
    headerFound = read.headerFound;
    if (read.ambientRead) {
        ambientRed = read.ambient[0];
        ambientGreen = read.ambient[1];
        ambientBlue = read.ambient[2];
    }
    setPreviewRange(static_cast<float>(read.previewFirstFrame), static_cast<float>(read.previewLastFrame));
    finishAssembly();
}

void Scene3d::finishAssembly() {
    camera = getFirstCamera();
    resizeTreeSort();
    correctParentName();
    fixBones();
}

void Scene3d::setPreviewRange(float first, float last) {
    firstFrame = first;
    lastFrame = last;
    numberOfSceneFrames = std::fabs(firstFrame) + std::fabs(lastFrame);
}

ObjectInstance* Scene3d::getFirstCamera() {
    // The node named after the camera is taken only when its root is a camera: in
    // the older dialect a light's node is named after its motion, "(unnamed)" as a
    // rule, and viewing the scene from that light would show the wrong picture.
    SceneNode* named = getSceneNode(cameraName);
    if (named != nullptr && named->root != nullptr && named->root->kind == ObjectInstance::KIND_CAMERA)
        return named->root;
    for (int i = 0; i < nodeCount(); i++) {
        ObjectInstance* root = rootAt(i);
        if (root != nullptr && root->kind == ObjectInstance::KIND_CAMERA)
            return root;
    }
    return nullptr;
}

// The candidates and the visibility volume are found once, when the nodes are
// known: the frames only read them.
void Scene3d::resizeTreeSort() {
    const String insideBox("insidebox");
    candidateNodes.clear();
    for (int i = 0; i < nodeCount(); i++) {
        SceneNode* node = nodeAt(i);
        if (node != nullptr && node->findInstance(insideBox) == nullptr)
            candidateNodes.push_back(node);
    }
    visibilityVolume = getSceneNode(String("pyramid"));
    deletePairs();
}

void Scene3d::correctParentName() {
    const ParentTable table(sceneNodes.get());
    for (int i = 0; i < nodeCount(); i++) {
        ObjectInstance* root = rootAt(i);
        if (root == nullptr || root->motion == nullptr)
            continue;
        Motion* motion = root->motion;
        if (motion->parentByName) {
            const int position = table.position(motion->parentName);
            if (position > 0)
                motion->sceneParentIndex = position;
        } else if (motion->sceneParentIndex != -1) {
            // An older-dialect file gives the parent as a plain object number without a
            // kind: it is the number-th object, as the newer dialect's kind 1 would say.
            if (motion->sceneParentKind == 0)
                motion->sceneParentIndex =
                    table.find(motion->sceneBoneOwnerNumber, ObjectInstance::KIND_OBJECT, motion->sceneParentIndex);
            else
                motion->sceneParentIndex =
                    table.find(motion->sceneBoneOwnerNumber, motion->sceneParentKind, motion->sceneParentNumber);
        }
    }
    for (int i = 0; i < nodeCount(); i++) {
        ObjectInstance* root = rootAt(i);
        if (root == nullptr || root->kind != ObjectInstance::KIND_BONE)
            continue;
        root->sceneNodes = sceneNodes.get();
        root->prepareBoneRestPose();
    }
}

void Scene3d::fixBones() {
    for (int i = 0; i < nodeCount(); i++) {
        SceneNode* node = nodeAt(i);
        if (node != nullptr)
            node->createBones();
    }
}

// Chain states of cameraChainState
enum CameraChainState : signed char { CHAIN_UNKNOWN = 0, CHAIN_WALKING = 1, CHAIN_MEETS = 2, CHAIN_MISSES = 3 };

// Whether the camera is the root of this node or of a node above it along the roots'
// scene parents (ObjectInstance::setVisiblyParentCameraLight, for every light at once):
// a walk ends at the top, at an index that names no node or a node without root, and
// when it comes back to itself (a loop misses). The answer of every node passed is kept
// for the frame, so the lights of a chain thousands deep cost one walk, not one each.
bool Scene3d::hangsBelowCamera(int index) {
    int node = index;
    bool meets = false;
    cameraChainPath.clear();
    for (;;) {
        const signed char known = cameraChainState[static_cast<size_t>(node)];
        if (known == CHAIN_MEETS || known == CHAIN_MISSES) {
            meets = known == CHAIN_MEETS;
            break;
        }
        if (known == CHAIN_WALKING) // a loop without the camera
            break;
        ObjectInstance* root = rootAt(node);
        if (root == camera) {
            meets = true;
            break;
        }
        cameraChainState[static_cast<size_t>(node)] = CHAIN_WALKING;
        cameraChainPath.push_back(node);
        const int parent = root->motion != nullptr ? root->motion->sceneParentIndex : -1;
        if (parent == -1 || parent < 1 || parent > nodeCount() || rootAt(parent - 1) == nullptr)
            break;
        node = parent - 1;
    }
    for (int passed : cameraChainPath)
        cameraChainState[static_cast<size_t>(passed)] = meets ? CHAIN_MEETS : CHAIN_MISSES;
    return meets;
}

// A light that hangs below the camera (a headlight) switches off every other light.
// The list keeps its storage from frame to frame.
int Scene3d::getNumberOfLights() {
    lights.clear();
    if (camera == nullptr)
        return 0;
    cameraChainState.assign(static_cast<size_t>(nodeCount()), CHAIN_UNKNOWN);
    for (int i = 0; i < nodeCount(); i++) {
        ObjectInstance* root = rootAt(i);
        if (root == nullptr || root->kind != ObjectInstance::KIND_LIGHT)
            continue;
        root->visible = true;
        if (hangsBelowCamera(i)) {
            lights.assign(1, root);
            break;
        }
        lights.push_back(root);
    }
    return static_cast<int>(lights.size());
}

void Scene3d::disableLights() {
    if (camera != nullptr)
        getNumberOfLights();
}

void Scene3d::forceResetScene() {
    if (camera == nullptr)
        return;
    time = 0.0f;
    if (camera->motion == nullptr)
        return;
    camera->motion->forceResetTime();
    for (int i = 0; i < nodeCount(); i++) {
        SceneNode* node = nodeAt(i);
        if (node != nullptr)
            node->forceResetTimeForMotion(0.0f);
    }
}

void Scene3d::setTransparent(String& node, String& instance, bool flag) {
    SceneNode* found = getSceneNode(node);
    if (found != nullptr)
        found->setTransparent(instance, flag);
}

void Scene3d::setBackGroundColour(unsigned char r, unsigned char g, unsigned char b) {
    backgroundRed = r;
    backgroundGreen = g;
    backgroundBlue = b;
}

void Scene3d::setClearBackBufferWithColour(bool clear) {
    clearBackBuffer = clear;
}

void Scene3d::setViewPort(int x, int y, int width, int height) {
    viewportSet = true;
    viewportX = x;
    viewportY = y;
    viewportWidth = width;
    viewportHeight = height;
}

void Scene3d::setRenderer(BandRenderer* shared) {
    renderer = shared != nullptr ? shared : ownRenderer.get();
}

int Scene3d::getSceneTurnCounter() {
    return turnCounter;
}

// ---------------------------------------------------------------- frame

// Buffers sized by the viewport, and the frame's batch set up for them. False
// when there is nothing to draw into: no software rendering, no (sensible)
// viewport, or no memory. A viewport that changed size since the buffers were
// made gets new buffers, so the mappers never write past them.
bool Scene3d::prepareRenderTargets() {
    if (!softwareRendering || !viewportSet)
        return false;
    if (viewportWidth <= 0 || viewportHeight <= 0 || viewportWidth > kMaxViewportSide ||
        viewportHeight > kMaxViewportSide)
        return false;
    if (frameBuffer != nullptr && (bufferWidth != viewportWidth || bufferHeight != viewportHeight)) {
        frameBuffer.reset();
        depthBuffer.reset();
    }
    if (frameBuffer == nullptr || depthBuffer == nullptr) {
        // Two spare rows below the picture, as the mappers expect.
        const size_t elements = static_cast<size_t>(viewportWidth) * (static_cast<size_t>(viewportHeight) + 2);
        frameBuffer.reset(static_cast<unsigned int*>(calloc(elements, sizeof(unsigned int))));
        depthBuffer.reset(static_cast<float*>(malloc(elements * sizeof(float))));
        if (frameBuffer == nullptr || depthBuffer == nullptr) {
            frameBuffer.reset();
            depthBuffer.reset();
            bufferWidth = bufferHeight = 0;
            return false;
        }
        for (size_t i = 0; i < elements; i++)
            depthBuffer[i] = CLEAR_DEPTH;
        bufferWidth = viewportWidth;
        bufferHeight = viewportHeight;
    }
    batch->begin(bufferWidth, bufferHeight, kClipNear, kClipFar);
    return true;
}

unsigned int Scene3d::backgroundColour() const {
    return (static_cast<unsigned int>(backgroundRed) << 16) | (static_cast<unsigned int>(backgroundGreen) << 8) |
           backgroundBlue;
}

void Scene3d::clearScreenBuffer() {
    if (!softwareRendering)
        return;
    const size_t picture = static_cast<size_t>(bufferWidth) * static_cast<size_t>(bufferHeight);
    if (clearBackBuffer && frameBuffer != nullptr) {
        const unsigned int colour = backgroundColour();
        for (size_t i = 0; i < picture; i++)
            frameBuffer[i] = colour;
    }
    if (depthBuffer != nullptr) {
        for (size_t i = 0; i < picture; i++)
            depthBuffer[i] = CLEAR_DEPTH;
    }
}

// The nodes handled this frame, into selection; returns their number. A node
// named "pyramid" is a visibility volume: the candidates plus whatever its view
// test finds; when the test gives nothing, every node.
int Scene3d::selectNodes(SceneNode*** chosen) {
    selection.clear();
    if (visibilityVolume != nullptr && visibilityVolume->root != nullptr) {
        visibleNodes = candidateNodes;
        const int count = static_cast<int>(visibleNodes.size());
        int n = visibilityVolume->root->checkObjectVisible(count, &visibleNodes);
        if (n > static_cast<int>(visibleNodes.size()))
            n = static_cast<int>(visibleNodes.size());
        for (int i = 0; i < n; i++) {
            if (visibleNodes[static_cast<size_t>(i)] != nullptr)
                selection.push_back(visibleNodes[static_cast<size_t>(i)]);
        }
    }
    if (selection.empty()) {
        for (int i = 0; i < nodeCount(); i++) {
            SceneNode* node = nodeAt(i);
            if (node != nullptr)
                selection.push_back(node);
        }
    }
    *chosen = selection.data();
    return static_cast<int>(selection.size());
}

void Scene3d::run(float step) {
    if (!std::isfinite(step))
        step = 0.0f;
    // The objects only add triangles to the batch; the renderer's threads clear the frame and fill the
    // triangles as they come, and the fill ends when the last object has added its own.
    const bool canDraw = prepareRenderTargets();
    if (!canDraw)
        clearScreenBuffer();
    else
        renderer->startFrame(*batch, frameBuffer.get(), depthBuffer.get(), bufferWidth, bufferHeight, clearBackBuffer,
                             backgroundColour(), CLEAR_DEPTH);
    if (camera == nullptr) {
        fillFrame(canDraw);
        return;
    }

    getNumberOfLights();

    SceneNode** selection = nullptr;
    const int selected = selectNodes(&selection);

    for (int i = 0; i < selected; i++)
        selection[i]->startMotion();
    treeSortParentObject(1);
    for (int i = 0; i < selected; i++)
        selection[i]->composeLocalMatrices();
    treeSortParentObject(0);
    for (int i = 0; i < selected; i++)
        selection[i]->treeSortParentObject(0);
    camera->setCameraPosition(sceneNodes.get());
    for (ObjectInstance* light : lights)
        light->setLightPosition(camera);

    for (int i = 0; i < selected; i++) {
        SceneNode* node = selection[i];
        if (node->root == nullptr)
            continue;
        if (node->root->kind != ObjectInstance::KIND_CAMERA && node->root->kind != ObjectInstance::KIND_BONE)
            node->addCamera(camera);
        // Without buffers there is nothing to fill: no triangles are gathered.
        if (canDraw)
            node->draw3dAcc(*batch);
    }
    fillFrame(canDraw);

    for (int i = 0; i < nodeCount(); i++) {
        SceneNode* node = nodeAt(i);
        if (node != nullptr)
            node->increaseTime(step, firstFrame, numberOfSceneFrames);
    }

    advanceClock(step);
}

void Scene3d::fillFrame(bool canDraw) {
    if (canDraw)
        renderer->finishFrame();
}

// The clock wraps once per frame at the last scene frame, keeping the excess. A
// scene of less than two frames has no positive period (subtracting it would push
// the clock forward): it restarts at 0, a turn every frame, as its channels do.
void Scene3d::advanceClock(float step) {
    const float wrapPoint = numberOfSceneFrames - 1.0f;
    time += step;
    if (time >= wrapPoint) {
        time = wrapPoint > 0.0f ? time - wrapPoint : 0.0f;
        turnCounter++;
    }
}

// ---------------------------------------------------------------- tree pass

void Scene3d::calculateParent(SceneNode* parent, SceneNode* child) {
    if (parent != nullptr && child != nullptr)
        calculateParent(parent->root, child->root);
}

void Scene3d::calculateParent(ObjectInstance* parent, ObjectInstance* child) {
    if (parent != nullptr && child != nullptr)
        Matrix4::mul4x4MatrixParent(child->worldMatrix, parent->worldMatrix, child->worldMatrix);
}

void Scene3d::applyPair(int mode, ObjectInstance* parent, ObjectInstance* child) {
    if (mode == 0) {
        calculateParent(parent, child);
        return;
    }
    child->scaleX *= parent->scaleX;
    child->scaleY *= parent->scaleY;
    child->scaleZ *= parent->scaleZ;
}

bool Scene3d::parentMulListInit(int mode) {
    if (!transformPairsBuilt || !scalePairsBuilt)
        return false;
    const std::vector<ObjectInstance*>& pairs = mode == 0 ? transformPairs : scalePairs;
    for (size_t e = 0; e + 1 < pairs.size(); e += 2)
        applyPair(mode, pairs[e], pairs[e + 1]);
    return true;
}

void Scene3d::treeSortParentObject(int mode) {
    if (nodeCount() == 1)
        return;
    if (parentMulListInit(mode))
        return;
    buildPairs(mode);
}

// The pairs in breadth-first order from every tree root, applied as they come and
// cached. Every node has at most one parent, so there are at most N - 1 pairs.
void Scene3d::buildPairs(int mode) {
    const int count = nodeCount();
    const std::vector<std::pair<int, int>> order = ParentPairs::inOrder(
        count, [this](int j) { return rootParentIndex(j) - 1; }, [this](int j) { return rootParentIndex(j) == -1; });
    std::vector<ObjectInstance*>& pairs = mode == 0 ? transformPairs : scalePairs;
    pairs.clear();
    pairs.reserve(2 * order.size());
    for (const std::pair<int, int>& link : order) {
        ObjectInstance* parentRoot = rootAt(link.first);
        ObjectInstance* childRoot = rootAt(link.second);
        applyPair(mode, parentRoot, childRoot);
        pairs.push_back(parentRoot);
        pairs.push_back(childRoot);
    }
    (mode == 0 ? transformPairsBuilt : scalePairsBuilt) = true;
}

void Scene3d::deletePairs() {
    transformPairs.clear();
    scalePairs.clear();
    transformPairsBuilt = scalePairsBuilt = false;
}

// ---------------------------------------------------------------- read-outs

ObjectArrayList<SceneNode>* Scene3d::getSceneNodes() {
    return sceneNodes.get();
}

ObjectInstance* Scene3d::getCamera() {
    return camera;
}

void Scene3d::getAmbient(float* red, float* green, float* blue) const {
    *red = ambientRed;
    *green = ambientGreen;
    *blue = ambientBlue;
}

float* Scene3d::getDepthBuffer() {
    return depthBuffer.get();
}

unsigned int* Scene3d::getFrameBuffer() {
    return frameBuffer.get();
}

int Scene3d::getViewportWidth() {
    return viewportWidth;
}

int Scene3d::getViewportHeight() {
    return viewportHeight;
}

bool Scene3d::hasCamera() {
    return camera != nullptr;
}

float Scene3d::getTime() {
    return time;
}

float Scene3d::getNumberOfSceneFrames() {
    return numberOfSceneFrames;
}
