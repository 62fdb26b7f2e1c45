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
#include "scene/LightObject.h"
#include "scene/SceneNode.h"
#include "scene/ParentPairs.h"
#include "scene/ParentTable.h"
#include "scene/InstanceRef.h"
#include "scene/SceneNodeRef.h"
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

Scene3d::Scene3d(ObjectLinkedList<SGI>* textures, ObjectLinkedList<SGI>* textures2, ObjectLinkedList<SGI>* textures3,
                 ObjectLinkedList<Mesh>* meshes, bool softwareRendering, const DataFolder& data)
    : numberOfSceneFrames(0.0f), firstFrame(0.0f), lastFrame(0.0f), textures(textures), textures2(textures2),
      textures3(textures3), sceneNodes(new ObjectArrayList<SceneNode>()), lights(new ObjectLinkedList<LightObject>()),
      visibleNodes(new ObjectArrayList<SceneNode>()), candidateNodes(new ObjectArrayList<SceneNodeRef>()),
      lwsLoader(nullptr), camera(nullptr), treeNodeCount(0), viewportSet(false), time(0.0f), clearBackBuffer(false),
      meshes(meshes), cameraName("(unnamed)"), viewportWidth(0), viewportHeight(0), viewportX(0), viewportY(0),
      backgroundRed(0), backgroundGreen(0), backgroundBlue(0), ambientRed(1.0f), ambientGreen(1.0f), ambientBlue(1.0f),
      turnCounter(0), softwareRendering(softwareRendering), frameBuffer(nullptr), depthBuffer(nullptr),
      candidateCount(0), transformPairs(nullptr), scalePairs(nullptr), transformPairEntries(0), scalePairEntries(0),
      bufferWidth(0), bufferHeight(0), selectionScratch(nullptr), selectionCapacity(0), batch(new TriangleBatch()),
      renderer(nullptr), ownRenderer(new BandRenderer(1)) {
    renderer = ownRenderer;
    lwsLoader = new LwsLoader(textures, textures2, sceneNodes, meshes, data);
}

Scene3d::~Scene3d() {
    deletePairs();
    delete lwsLoader;
    delete sceneNodes;
    emptyVisibleNodes();
    delete visibleNodes;
    delete candidateNodes;
    delete lights;
    free(frameBuffer);
    free(depthBuffer);
    free(selectionScratch);
    delete batch;
    delete ownRenderer;
}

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

SceneNode* Scene3d::getSceneNode(String& name) {
    for (int i = 0; i < nodeCount(); i++) {
        String* nodeName = sceneNodes->getName(i);
        if (nodeName != nullptr && *nodeName == name)
            return sceneNodes->getObject(i);
    }
    return nullptr;
}

// ---------------------------------------------------------------- assembly

void Scene3d::lwsLoad(const char* path) {
    String text(path);
    lwsLoad(text);
}

void Scene3d::lwsLoad(String& path) {
    lwsLoader->read(path);
    if (lwsLoader->sceneAmbientRead) {
        ambientRed = lwsLoader->sceneAmbient[0];
        ambientGreen = lwsLoader->sceneAmbient[1];
        ambientBlue = lwsLoader->sceneAmbient[2];
    }
    camera = getFirstCamera();
    firstFrame = static_cast<float>(lwsLoader->previewFirstFrame);
    lastFrame = static_cast<float>(lwsLoader->previewLastFrame);
    numberOfSceneFrames = std::fabs(firstFrame) + std::fabs(lastFrame);
    resizeTreeSort();
    correctParentName();
    fixBones();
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

void Scene3d::resizeTreeSort() {
    treeNodeCount = nodeCount();

    emptyVisibleNodes();
    delete visibleNodes;
    visibleNodes = new ObjectArrayList<SceneNode>(treeNodeCount);
    delete candidateNodes;
    candidateNodes = new ObjectArrayList<SceneNodeRef>(treeNodeCount);

    candidateCount = 0;
    for (int i = 0; i < treeNodeCount; i++) {
        SceneNode* node = nodeAt(i);
        if (node == nullptr || node->getInstanceByName("insidebox") != nullptr)
            continue;
        SceneNodeRef* wrapper = new SceneNodeRef(node);
        if (candidateNodes->setObject(wrapper, candidateCount))
            candidateCount++;
        else
            delete wrapper;
    }
    deletePairs();
}

void Scene3d::correctParentName() {
    const ParentTable table(sceneNodes);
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
        root->sceneNodes = sceneNodes;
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
int Scene3d::getNumberOfLights() {
    lights->removeAll();
    if (camera == nullptr)
        return 0;
    cameraChainState.assign(static_cast<size_t>(nodeCount()), CHAIN_UNKNOWN);
    for (int i = 0; i < nodeCount(); i++) {
        ObjectInstance* root = rootAt(i);
        if (root == nullptr || root->kind != ObjectInstance::KIND_LIGHT)
            continue;
        if (hangsBelowCamera(i)) {
            root->visible = true;
            lights->removeAll();
            lights->addLast(new LightObject(root), String(i));
            break;
        }
        root->visible = true;
        lights->addLast(new LightObject(root), String(i));
    }
    return lights->getSize();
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
    renderer = shared != nullptr ? shared : ownRenderer;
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
        free(frameBuffer);
        free(depthBuffer);
        frameBuffer = nullptr;
        depthBuffer = nullptr;
    }
    if (frameBuffer == nullptr || depthBuffer == nullptr) {
        free(frameBuffer);
        free(depthBuffer);
        // Two spare rows below the picture, as the mappers expect.
        const size_t elements = static_cast<size_t>(viewportWidth) * (static_cast<size_t>(viewportHeight) + 2);
        frameBuffer = static_cast<unsigned int*>(calloc(elements, sizeof(unsigned int)));
        depthBuffer = static_cast<float*>(malloc(elements * sizeof(float)));
        if (frameBuffer == nullptr || depthBuffer == nullptr) {
            free(frameBuffer);
            free(depthBuffer);
            frameBuffer = nullptr;
            depthBuffer = nullptr;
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

void Scene3d::emptyVisibleNodes() {
    if (visibleNodes == nullptr)
        return;
    for (int i = 0; i < visibleNodes->getSize(); i++) {
        if (visibleNodes->elements[i] != nullptr)
            visibleNodes->elements[i]->object = nullptr;
    }
}

// The nodes handled this frame, into selectionScratch; returns their number.
// A node named "pyramid" is a visibility volume: the candidates plus whatever
// its view test finds; when the test gives nothing, every node.
int Scene3d::selectNodes(SceneNode*** selection) {
    const int capacity = nodeCount() > visibleNodes->getSize() ? nodeCount() : visibleNodes->getSize();
    if (capacity > selectionCapacity) {
        SceneNode** grown = static_cast<SceneNode**>(realloc(selectionScratch, sizeof(SceneNode*) * capacity));
        if (grown == nullptr) {
            *selection = selectionScratch;
            return 0;
        }
        selectionScratch = grown;
        selectionCapacity = capacity;
    }
    *selection = selectionScratch;

    String pyramidName("pyramid");
    SceneNode* pyramid = getSceneNode(pyramidName);
    if (pyramid != nullptr && pyramid->root != nullptr) {
        emptyVisibleNodes();
        for (int i = 0; i < candidateCount; i++) {
            SceneNodeRef* candidate = candidateNodes->getObject(i);
            visibleNodes->setObject(candidate != nullptr ? candidate->object : nullptr, i);
        }
        int n = pyramid->root->checkObjectVisible(candidateCount, visibleNodes);
        if (n > visibleNodes->getSize())
            n = visibleNodes->getSize();
        if (n > 0) {
            int count = 0;
            for (int i = 0; i < n; i++) {
                SceneNode* node = visibleNodes->getObject(i);
                if (node != nullptr)
                    selectionScratch[count++] = node;
            }
            return count;
        }
    }
    int count = 0;
    for (int i = 0; i < nodeCount(); i++) {
        SceneNode* node = nodeAt(i);
        if (node != nullptr)
            selectionScratch[count++] = node;
    }
    return count;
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
        renderer->startFrame(*batch, frameBuffer, depthBuffer, bufferWidth, bufferHeight, clearBackBuffer,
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
    camera->setCameraPosition(sceneNodes);
    for (ObjectLinkedListElement<LightObject>* light = lights->first; light != nullptr; light = light->next)
        light->object->light->setLightPosition(camera);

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
    if (transformPairs == nullptr || scalePairs == nullptr)
        return false;
    ObjectArrayList<InstanceRef>* pairs = mode == 0 ? transformPairs : scalePairs;
    const int entries = mode == 0 ? transformPairEntries : scalePairEntries;
    for (int e = 0; e + 1 < entries; e += 2) {
        InstanceRef* parent = pairs->getObject(e);
        InstanceRef* child = pairs->getObject(e + 1);
        if (parent != nullptr && child != nullptr)
            applyPair(mode, parent->object, child->object);
    }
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
    ObjectArrayList<InstanceRef>* pairs = new ObjectArrayList<InstanceRef>(count > 1 ? 2 * (count - 1) : 0);
    int entries = 0;
    for (const std::pair<int, int>& link : order) {
        ObjectInstance* parentRoot = rootAt(link.first);
        ObjectInstance* childRoot = rootAt(link.second);
        applyPair(mode, parentRoot, childRoot);
        if (entries + 1 < pairs->getSize()) {
            pairs->setObject(new InstanceRef(parentRoot), entries);
            pairs->setObject(new InstanceRef(childRoot), entries + 1);
            entries += 2;
        }
    }
    if (mode == 0) {
        delete transformPairs;
        transformPairs = pairs;
        transformPairEntries = entries;
    } else {
        delete scalePairs;
        scalePairs = pairs;
        scalePairEntries = entries;
    }
}

void Scene3d::deletePairs() {
    delete transformPairs;
    delete scalePairs;
    transformPairs = nullptr;
    scalePairs = nullptr;
    transformPairEntries = 0;
    scalePairEntries = 0;
}

// ---------------------------------------------------------------- read-outs

unsigned int* Scene3d::getFrameBuffer() {
    return frameBuffer;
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
