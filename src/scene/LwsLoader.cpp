// Scene file parser: LightWave scene text in two dialects, read word by word.

#include "scene/LwsLoader.h"

#include <cstring>
#include <utility>
#include <vector>

#include "assets/FileLookup.h"
#include "core/FloatLinkedList.h"
#include "core/IntLinkedList.h"
#include "core/ObjectArrayList.h"
#include "core/ObjectLinkedList.h"
#include "core/Parse.h"
#include "core/ProblemReport.h"
#include "core/StringInput.h"
#include "core/FileTools.h"
#include "core/StringLinkedList.h"
#include "scene/ObjectInstance.h"
#include "scene/SceneNode.h"
#include "scene/Motion.h"

namespace {

const char* const kUnnamed = "(unnamed)";

bool is(const char* word, const char* keyword) {
    return std::strcmp(word, keyword) == 0;
}

std::string keyOf(const String& name) {
    return name.getBuffer() != nullptr ? std::string(name.getBuffer()) : std::string();
}

// The part of a path after its last '/' or '\\'; the whole path without either.
const char* fileNamePart(const char* path) {
    const char* part = path;
    for (const char* at = path; *at != 0; at++)
        if (*at == '/' || *at == '\\')
            part = at + 1;
    return part;
}

// The text up to (not including) its last '.'; the whole text without one.
String withoutExtension(const char* text) {
    const char* dot = std::strrchr(text, '.');
    String result;
    result.setString(text, dot != nullptr ? static_cast<int>(dot - text) : static_cast<int>(std::strlen(text)));
    return result;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0; // upper case and anything else count as 0
}

// An item id as versions 4 and later write it after the item keywords: eight
// hexadecimal digits, the first of them the item's kind.
bool isItemId(const String& word) {
    const char* text = word.getBuffer();
    if (text == nullptr || word.getLength() != 8 || text[0] < '1' || text[0] > '4')
        return false;
    for (int i = 0; i < 8; i++) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

int kindOfItem(const String& item) {
    const char* text = item.getBuffer();
    if (text == nullptr || text[0] < '1' || text[0] > '4')
        return 0;
    return text[0] - '0';
}

// Seconds to frames at 30 frames per second, radians to degrees (180 / 3.14).
const float kSecondsPerFrame = 0.0333333f;
const float kDegreesPerRadian = 57.3248405f;

// The scene with its meshes and textures is read in one loading pass.
struct LoadingPassScope {
    explicit LoadingPassScope(FileLookup* files) : files(files) { files->beginLoadingPass(); }
    ~LoadingPassScope() { files->endLoadingPass(); }
    LoadingPassScope(const LoadingPassScope&) = delete;
    LoadingPassScope& operator=(const LoadingPassScope&) = delete;

    FileLookup* files;
};

// The scrambled companion read and unscrambled; false when it cannot be read.
bool readCompanion(StringInput* scanner, const String& companion, FileLookup* files) {
    if (scanner->readFile(files->findFile(companion)) != FileTools::Result::DONE)
        return false;
    scanner->swapNibbles();
    return true;
}

// A key list that ends before the number of keys it gives: the text ends
// inside it, or a word that starts no key stands where a key was due.
void reportShortKeyList(ProblemReport& report, const String& scenePath) {
    report.add(scenePath.getBuffer() != nullptr ? scenePath.getBuffer() : "",
               "a motion's key list ends before the number of keys it gives (the file ends inside it, or "
               "the next line starts too soon): correct the key counts");
}

// The first word of an older-dialect key: a number.
bool startsANumber(const String& word) {
    const char* text = word.getBuffer();
    if (text == nullptr || *text == 0)
        return false;
    if (*text == '-' || *text == '+')
        text++;
    if (*text == '.')
        text++;
    return *text >= '0' && *text <= '9';
}

} // namespace

LwsLoader::LwsLoader(ObjectLinkedList<SGI>* textures, ObjectLinkedList<SGI>* textures2,
                     ObjectArrayList<SceneNode>* sceneNodes, ObjectLinkedList<Mesh>* meshes,
                     const DataFolder& dataFolder, FileLookup* files)
    : textures(textures), textures2(textures2), sceneNodes(sceneNodes), meshes(meshes), data(dataFolder), files(files),
      companionWriting(true), wordsEnded(false), currentNode(nullptr), currentInstance(nullptr), currentMotion(nullptr),
      currentLight(nullptr), currentCamera(nullptr), currentBone(nullptr), boneFalloffType(0), ambientRed(255.0f),
      ambientGreen(255.0f), ambientBlue(255.0f), ambientIntensity(1.0f) {}

LwsLoader::~LwsLoader() = default;

void LwsLoader::setCompanionWriting(bool enabled) {
    companionWriting = enabled;
}

// ---------------------------------------------------------------- loading

LwsReadResult LwsLoader::read(const char* path) {
    return read(String(path));
}

LwsReadResult LwsLoader::read(const String& path) {
    startRead(path);
    {
        const LoadingPassScope pass(files);
        if (loadText(path))
            parseLoadedText();
    }
    // A bone that no parent line followed never got a node: nobody else owns it.
    dropPendingBone();
    scanner.reset();
    result.camera = currentCamera;
    return std::move(result);
}

void LwsLoader::startRead(const String& path) {
    result = LwsReadResult();
    sourcePath = path;
    scanner.reset(new StringInput());
    scanner->storeWordsInOneBlock(2000);
    wordsEnded = false;
    currentNode = nullptr;
    currentInstance = nullptr;
    currentMotion = nullptr;
    currentLight = nullptr;
    currentCamera = nullptr;
    currentBone = nullptr;
    boneFalloffType = 0;
    pendingBone.reset();
    boneName = String();
    ambientRed = ambientGreen = ambientBlue = 255.0f;
    ambientIntensity = 1.0f;
    lightRedText = lightGreenText = lightBlueText = String("");
    cameraNodeName = String("");
    objectMotionName = String(kUnnamed);
    boneMotionName = String(kUnnamed);
    indexExistingNodes();
}

// Only a '.' in the last path component starts the extension, so a dot in a
// folder name never sends the companion somewhere else.
String LwsLoader::companionPath(const String& path) {
    const char* text = path.getBuffer();
    if (text == nullptr)
        return String();
    const char* slash = std::strrchr(text, '/');
    const char* nameStart = slash != nullptr ? slash + 1 : text;
    const char* dot = std::strrchr(nameStart, '.');
    String stem;
    stem.setString(text, dot != nullptr ? static_cast<int>(dot - text) : path.getLength());
    return stem + ".ch";
}

// The companion is preferred to the scene file; a run that does not read caches
// (--fresh) reads the scene file and lets the companion stand in only for a
// missing one, and so writes the companion anew.
bool LwsLoader::loadText(const String& path) {
    if (path.getBuffer() == nullptr)
        return false;
    const String companion = companionPath(path);
    const bool preferCompanion = files->cacheReading();
    if (preferCompanion && readCompanion(scanner.get(), companion, files)) {
        result.textRead = result.companionRead = true;
        return true;
    }
    if (scanner->readFile(files->findFile(path)) != FileTools::Result::DONE) {
        if (preferCompanion || !readCompanion(scanner.get(), companion, files))
            return false;
        result.textRead = result.companionRead = true;
        return true;
    }
    result.textRead = true;
    if (companionWriting && companion != path && data.holds(companion)) {
        scanner->swapNibbles();
        files->writeCache(scanner.get(), companion);
        scanner->swapNibbles();
    }
    return true;
}

void LwsLoader::parseLoadedText() {
    for (;;) {
        String word = nextWord();
        if (word.getBuffer() == nullptr)
            return; // no header: nothing is built
        if (is(word.getBuffer(), "LWSC"))
            break;
    }
    result.headerFound = true;
    String version = nextWord();
    result.versionWord = version;
    if (version.getBuffer() != nullptr) {
        if (is(version.getBuffer(), "1"))
            result.sceneVersion3 = false;
        else if (is(version.getBuffer(), "3"))
            result.sceneVersion3 = true;
        else if (Parse::isInteger(version.getBuffer()) && Parse::stringToInt(version.getBuffer()) >= 4)
            result.sceneVersion3 = result.itemIds = true; // the newer dialect with item ids on item lines
    }
    readBody();
}

// ---------------------------------------------------------------- words

// The next word where the scanner keeps it (valid until the next word is read):
// most words are only compared or parsed, so no copy is made of them.
const char* LwsLoader::nextWordText() {
    if (scanner == nullptr || wordsEnded)
        return nullptr;
    const char* word = scanner->scanWord();
    if (word != nullptr)
        return word;
    if (scanner->getScanWordStatus())
        return ""; // an empty quoted word ("")
    wordsEnded = true;
    return nullptr;
}

String LwsLoader::nextWord() {
    const char* word = nextWordText();
    return word != nullptr ? String(word) : String();
}

bool LwsLoader::skipWords(int count) {
    for (int i = 0; i < count && !wordsEnded; i++)
        nextWordText();
    return !wordsEnded;
}

float LwsLoader::nextFloat() {
    return Parse::stringToFloat(nextWordText());
}

bool LwsLoader::nextInt(int* target) {
    const char* word = nextWordText();
    if (word == nullptr || !Parse::isInteger(word))
        return false;
    *target = Parse::stringToInt(word);
    return true;
}

int LwsLoader::nextIntOrZero() {
    int value = 0;
    nextInt(&value);
    return value;
}

// Versions 4 and later put an item id between an item keyword and its
// arguments; a word that is no id is the argument itself.
String LwsLoader::nextItemWord() {
    String word = nextWord();
    if (result.itemIds && isItemId(word))
        return nextWord();
    return word;
}

// Versions 4 and later write plug-in settings between "Plugin" and
// "EndPlugin"; what they hold is no scene construct, even where a word
// looks like one. Blocks may nest.
bool LwsLoader::skipPlugin(const char* word) {
    if (!result.itemIds || !is(word, "Plugin"))
        return false;
    int depth = 1;
    while (depth > 0) {
        const char* inner = nextWordText();
        if (inner == nullptr)
            break;
        if (is(inner, "Plugin"))
            depth++;
        else if (is(inner, "EndPlugin"))
            depth--;
    }
    return true;
}

bool LwsLoader::hasWords() const {
    return scanner != nullptr && !wordsEnded;
}

// ---------------------------------------------------------------- the body

// Every word is offered to the constructs in their order of precedence; the
// first one that takes it reads its arguments, and the next word starts over.
// Object constructs stop at the first light or camera, light constructs at the
// first camera; once a camera exists, parent and end lines are the camera's.
void LwsLoader::readBody() {
    for (;;) {
        const char* text = nextWordText();
        if (text == nullptr)
            return;
        // kept apart from the scanner's copy, which the constructs' own words replace
        bodyWord.assign(text);
        const char* word = bodyWord.c_str();
        if (readPreview(word) || readLight(word) || skipPlugin(word))
            continue;
        if (currentCamera != nullptr) {
            Motion* cameraMotion = motionOf(currentCamera);
            if (readEndBehavior(word, cameraMotion) || readParent(word, cameraMotion))
                continue;
        }
        if (currentLight == nullptr && currentCamera == nullptr) {
            if (readObject(word) || readObjectMotion(word) || readPivot(word) || readEndBehavior(word, currentMotion) ||
                readBone(word) || readBoneSetting(word) || readBoneMotion(word) ||
                readParent(word, currentNode != nullptr ? currentMotion : nullptr) || readExcludeLight(word))
                continue;
        }
        if (currentCamera == nullptr) {
            if (readAmbient(word))
                continue;
            if (currentLight != nullptr) {
                Motion* lightMotion = motionOf(currentLight);
                if (readLightSetting(word) || readParent(word, lightMotion) || readEndBehavior(word, lightMotion))
                    continue;
            }
        }
        readCamera(word);
    }
}

bool LwsLoader::readPreview(const char* word) {
    if (is(word, "PreviewFirstFrame")) {
        nextInt(&result.previewFirstFrame);
        return true;
    }
    if (is(word, "PreviewLastFrame")) {
        nextInt(&result.previewLastFrame);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- objects

bool LwsLoader::readObject(const char* word) {
    const bool load = is(word, "LoadObject") || is(word, "LoadObjectLayer");
    const bool null = is(word, "AddNullObject");
    if (!load && !null)
        return false;
    if (load && result.sceneVersion3)
        skipWords(1); // the layer
    String path = nextItemWord();
    if (path.getBuffer() == nullptr)
        return true;

    String fileName;
    String nodeName;
    if (load) {
        // The file name is the part after the last '/' or '\\', whichever the
        // dialect: authors write either separator in both. A path without
        // either is a bare file name.
        const char* file = fileNamePart(path.getBuffer());
        fileName = String::join({data.path().c_str(), "/object/", file});
        nodeName = withoutExtension(file);
        result.objectFiles.push_back(fileName);
    } else {
        fileName = std::move(path); // a null object's name is its node's name
    }
    const String& name = load ? nodeName : fileName;

    SceneNode* node = findNode(name);
    if (node == nullptr)
        node = newNode(name);
    if (node == nullptr)
        return true;
    currentNode = node;
    currentInstance = node->addLwoObject(fileName, null, node, data, files);
    return true;
}

bool LwsLoader::readObjectMotion(const char* word) {
    if (!is(word, "ObjectMotion"))
        return false;
    if (!result.sceneVersion3)
        skipWords(2); // motion name and channel count
    if (currentNode == nullptr)
        return true;
    Motion* motion = makeMotion();
    if (currentInstance == nullptr) {
        delete motion;
        currentMotion = nullptr;
        return true;
    }
    // null when the instance already had a motion of that name (then deleted)
    currentMotion = currentInstance->addMotion3d(motion, objectMotionName);
    return true;
}

bool LwsLoader::readPivot(const char* word) {
    const bool position = is(word, "PivotPoint") || is(word, "PivotPosition");
    if (!position && !is(word, "PivotRotation"))
        return false;
    const float a = nextFloat();
    const float b = nextFloat();
    const float c = nextFloat();
    if (currentNode == nullptr || currentMotion == nullptr)
        return true;
    if (position) {
        currentMotion->pivotX = a;
        currentMotion->pivotY = b;
        currentMotion->pivotZ = c;
    } else {
        currentMotion->pivotHeading = a;
        currentMotion->pivotPitch = b;
        currentMotion->pivotBank = c;
    }
    return true;
}

bool LwsLoader::readEndBehavior(const char* word, Motion* motion) {
    if (result.sceneVersion3 || !is(word, "EndBehavior"))
        return false;
    int code = 0;
    if (nextInt(&code) && motion != nullptr)
        motion->setEndBehavior(code);
    return true;
}

bool LwsLoader::readExcludeLight(const char* word) {
    if (!is(word, "ExcludeLight"))
        return false;
    nextWord(); // the renderer does no lighting: the excluded light is read past
    return true;
}

// ---------------------------------------------------------------- bones

bool LwsLoader::readBone(const char* word) {
    if (is(word, "BoneFalloffType")) {
        nextInt(&boneFalloffType);
        return true;
    }
    if (!is(word, "AddBone"))
        return false;
    String keyword = nextItemWord();
    if (keyword.getBuffer() == nullptr || !is(keyword.getBuffer(), "BoneName"))
        return true;
    String name = nextWord();
    dropPendingBone(); // the previous bone got no parent line
    ObjectInstance* bone = new ObjectInstance(ObjectInstance::KIND_BONE, nullptr, nullptr, false, nullptr);
    bone->boneState->boneOwner = currentInstance;
    bone->boneState->falloffType = boneFalloffType;
    bone->name = name.getBuffer() != nullptr ? name : String("");
    boneName = bone->name;
    pendingBone.reset(bone);
    currentBone = bone;
    return true;
}

// Settings of the current bone; without one the arguments are read and dropped.
bool LwsLoader::readBoneSetting(const char* word) {
    ObjectInstance* bone = currentBone;
    if (is(word, "ShowBone")) {
        skipWords(2); // display settings of an editor
        return true;
    }
    if (is(word, "BoneActive")) {
        nextWord(); // every bone deforms its mesh
        return true;
    }
    if (is(word, "BoneRestPosition") || is(word, "BoneRestDirection")) {
        const bool position = is(word, "BoneRestPosition");
        const float a = nextFloat();
        const float b = nextFloat();
        const float c = nextFloat();
        if (bone == nullptr)
            return true;
        if (position) {
            bone->boneState->restX = a;
            bone->boneState->restY = b;
            bone->boneState->restZ = c;
        } else {
            bone->boneState->restHeading = a;
            bone->boneState->restPitch = b;
            bone->boneState->restBank = c;
        }
        return true;
    }
    if (is(word, "BoneRestLength")) {
        const float value = nextFloat();
        if (bone != nullptr)
            bone->boneState->restLength = value;
        return true;
    }
    if (is(word, "BoneStrength") || is(word, "ScaleBoneStrength")) {
        nextFloat(); // the weights come from the distances alone
        return true;
    }
    return false;
}

bool LwsLoader::readBoneMotion(const char* word) {
    if (!is(word, "BoneMotion"))
        return false;
    if (!result.sceneVersion3)
        skipWords(2);
    Motion* motion = makeMotion();
    if (currentBone == nullptr) {
        delete motion;
        return true;
    }
    currentMotion = currentBone->addMotion3d(motion, boneMotionName);
    return true;
}

void LwsLoader::makeBoneNode() {
    SceneNode* node = newNode(boneName);
    if (node == nullptr) {
        dropPendingBone();
        return;
    }
    node->addBoneObject(boneName, pendingBone.release());
}

void LwsLoader::dropPendingBone() {
    if (pendingBone == nullptr)
        return;
    if (currentBone == pendingBone.get())
        currentBone = nullptr;
    if (currentMotion != nullptr && pendingBone->motion == currentMotion)
        currentMotion = nullptr;
    pendingBone.reset();
}

// ---------------------------------------------------------------- parents

bool LwsLoader::readParent(const char* word, Motion* motion) {
    if (!is(word, "ParentObject") && !is(word, "ParentItem"))
        return false;
    String item = nextWord();
    if (motion != nullptr && item.getBuffer() != nullptr)
        setParent(motion, item);
    if (pendingBone != nullptr)
        makeBoneNode();
    return true;
}

// Only the scene-level fields are written; the scene turns them into node
// positions once every node exists.
void LwsLoader::setParent(Motion* motion, const String& item) {
    const char* text = item.getBuffer();
    const int kind = kindOfItem(item);
    if (!result.sceneVersion3 && (kind != 0 || Parse::isInteger(text))) {
        // an older-dialect parent is the decimal number of an object
        motion->sceneParentIndex = Parse::stringToInt(text);
        return;
    }
    if (result.sceneVersion3 && kind != 0) {
        const int index = convertHexaToNumber(item, true) + 1;
        motion->sceneParentIndex = index;
        motion->sceneParentKind = kind;
        motion->sceneParentNumber = index;
        motion->sceneBoneOwnerNumber = convertHexaToNumber(item, false) + 1;
        return;
    }
    motion->parentName = item;
    motion->parentByName = true;
}

int LwsLoader::convertHexaToNumber(const String& item, bool bonePart) {
    const char* text = item.getBuffer();
    if (text == nullptr)
        return 0;
    const int length = item.getLength();
    // a bone item keeps its bone number in the three digits before the last four
    const bool bone = bonePart && text[0] == '4';
    const int end = bone ? length - 4 : length;
    const int digits = bone ? 3 : 4;
    int value = 0;
    for (int position = end - digits; position < end; position++) {
        const int digit = position >= 0 ? hexDigitValue(text[position]) : 0;
        value = value * 16 + digit;
    }
    return value;
}

// ---------------------------------------------------------------- lights

bool LwsLoader::readAmbient(const char* word) {
    if (is(word, "AmbientColor")) {
        ambientRed = nextFloat();
        ambientGreen = nextFloat();
        ambientBlue = nextFloat();
        return true;
    }
    if (is(word, "AmbIntensity") || is(word, "AmbientIntensity")) {
        ambientIntensity = nextFloat();
        result.ambient[0] = ambientRed * ambientIntensity;
        result.ambient[1] = ambientGreen * ambientIntensity;
        result.ambient[2] = ambientBlue * ambientIntensity;
        result.ambientRead = true;
        return true;
    }
    return false;
}

bool LwsLoader::readLightSetting(const char* word) {
    if (is(word, "LightColor")) {
        lightRedText = nextWord();
        lightGreenText = nextWord();
        lightBlueText = nextWord();
        return true;
    }
    if (is(word, "LgtIntensity") || is(word, "LightIntensity")) {
        applyLightColours(nextFloat());
        return true;
    }
    // The renderer does no lighting: these settings are read past and dropped.
    if (is(word, "LightType") || is(word, "LightConeAngle") || is(word, "LightEdgeAngle") || is(word, "LightRange") ||
        is(word, "LightFalloff")) {
        nextWord();
        return true;
    }
    return false;
}

// The older dialect gives colours from 0 to 255, the newer from 0 to 1.
void LwsLoader::applyLightColours(float intensity) {
    const float k = intensity + 1.0f;
    const float red = Parse::stringToFloat(lightRedText.getBuffer());
    const float green = Parse::stringToFloat(lightGreenText.getBuffer());
    const float blue = Parse::stringToFloat(lightBlueText.getBuffer());
    if (result.sceneVersion3) {
        result.lightDiffuse[0] = red * k;
        result.lightDiffuse[1] = green * k;
        result.lightDiffuse[2] = blue * k;
        result.lightAmbient[0] = ambientRed * ambientIntensity;
        result.lightAmbient[1] = ambientGreen * ambientIntensity;
        result.lightAmbient[2] = ambientBlue * ambientIntensity;
    } else {
        result.lightDiffuse[0] = red / 255.0f * k;
        result.lightDiffuse[1] = green / 255.0f * k;
        result.lightDiffuse[2] = blue / 255.0f * k;
        result.lightAmbient[0] = ambientRed / 255.0f * ambientIntensity;
        result.lightAmbient[1] = ambientGreen / 255.0f * ambientIntensity;
        result.lightAmbient[2] = ambientBlue / 255.0f * ambientIntensity;
    }
}

bool LwsLoader::readLight(const char* word) {
    if (!is(word, "AddLight"))
        return false;
    String header[6];
    for (int i = 0; i < 6; i++)
        header[i] = i == 0 ? nextItemWord() : nextWord();
    String motionKeyword = header[5];
    if (motionKeyword.getBuffer() != nullptr && is(motionKeyword.getBuffer(), "SchematicPosition")) {
        skipWords(2);
        motionKeyword = nextWord();
    }
    if (motionKeyword.getBuffer() == nullptr || !is(motionKeyword.getBuffer(), "LightMotion"))
        return true;
    String nodeName = header[1];
    if (!result.sceneVersion3) {
        nodeName = nextWord(); // the motion's name names the node
        skipWords(1);
    }
    if (nodeName.getBuffer() == nullptr)
        nodeName = String("");
    Motion* motion = makeMotion();
    if (motion == nullptr)
        return true;
    SceneNode* node = newNode(nodeName); // every light gets its own node
    if (node == nullptr) {
        delete motion;
        return true;
    }
    currentNode = node;
    ObjectInstance* light = new ObjectInstance(ObjectInstance::KIND_LIGHT, sceneNodes, node->instances, false, node);
    light->setMotion(motion);
    currentLight = light;
    currentInstance = node->addLightObject(nodeName, light);
    return true;
}

// ---------------------------------------------------------------- camera

bool LwsLoader::readCamera(const char* word) {
    if (is(word, "CameraName")) {
        String name = nextWord();
        if (name.getBuffer() == nullptr)
            return true;
        cameraNodeName = is(name.getBuffer(), "Camera") ? String(kUnnamed) : name;
        return true;
    }
    if (!is(word, "CameraMotion"))
        return false;
    if (!result.sceneVersion3) {
        String name = nextWord();
        if (name.getBuffer() != nullptr)
            cameraNodeName = name;
        skipWords(1);
    }
    if (!hasWords())
        return true;
    Motion* motion = makeMotion();
    if (motion == nullptr)
        return true;
    // The camera joins a camera node of that name, never a light or object
    // node that happens to share it (older-dialect lights are named after their
    // motion, "(unnamed)" as well). It takes its lists from the node it joins,
    // which also works in a scene that has no other node yet.
    auto known = cameraNodesByName.find(keyOf(cameraNodeName));
    SceneNode* node = known != cameraNodesByName.end() ? known->second : newNode(cameraNodeName);
    if (node == nullptr) {
        delete motion;
        return true;
    }
    cameraNodesByName.emplace(keyOf(cameraNodeName), node);
    ObjectInstance* camera = new ObjectInstance(ObjectInstance::KIND_CAMERA, sceneNodes, node->instances, false, node);
    camera->setMotion(motion);
    currentCamera = camera;
    currentNode = node;
    currentInstance = node->addCameraObject(cameraNodeName, camera);
    return true;
}

// ---------------------------------------------------------------- nodes

SceneNode* LwsLoader::newNode(const String& name) {
    if (sceneNodes == nullptr)
        return nullptr;
    SceneNode* node = new SceneNode(textures, textures2, meshes, sceneNodes);
    const String nodeName = name.getBuffer() != nullptr ? name : String("");
    if (sceneNodes->addLast(node, nodeName) == nullptr) {
        delete node;
        return nullptr;
    }
    nodesByName.emplace(keyOf(nodeName), node); // keeps the first node of a name
    return node;
}

SceneNode* LwsLoader::findNode(const String& name) {
    auto found = nodesByName.find(keyOf(name));
    return found != nodesByName.end() ? found->second : nullptr;
}

void LwsLoader::indexExistingNodes() {
    nodesByName.clear();
    cameraNodesByName.clear();
    if (sceneNodes == nullptr)
        return;
    for (int i = 0; i < sceneNodes->getSize(); i++) {
        SceneNode* node = sceneNodes->getObject(i);
        String* name = sceneNodes->getName(i);
        if (node == nullptr || name == nullptr)
            continue;
        nodesByName.emplace(keyOf(*name), node);
        if (node->root != nullptr && node->root->kind == ObjectInstance::KIND_CAMERA)
            cameraNodesByName.emplace(keyOf(*name), node);
    }
}

Motion* LwsLoader::motionOf(ObjectInstance* instance) {
    return instance != nullptr ? instance->motion : nullptr;
}

// ---------------------------------------------------------------- motions

Motion* LwsLoader::makeMotion() {
    return result.sceneVersion3 ? readEnvelopeMotion() : readKeyListMotion();
}

// One key list for all nine channels: nine values, then frame, linear flag,
// tension, continuity and bias per key. Times in frames, angles in degrees.
Motion* LwsLoader::readKeyListMotion() {
    const int channelCount = Motion::ITEM_CHANNEL_COUNT;
    FloatLinkedList values[Motion::ITEM_CHANNEL_COUNT];
    FloatLinkedList frames, tension, continuity, bias;
    IntLinkedList linearFlags;

    const int keyCount = nextIntOrZero();
    // a count larger than the text ends with the words
    bool shortList = false;
    for (int key = 0; key < keyCount && hasWords(); key++) {
        String first = nextWord();
        shortList = shortList || !startsANumber(first);
        values[0].addLast(Parse::stringToFloat(first.getBuffer()));
        for (int channel = 1; channel < channelCount; channel++)
            values[channel].addLast(nextFloat());
        frames.addLast(nextFloat());
        linearFlags.addLast(nextIntOrZero());
        tension.addLast(nextFloat());
        continuity.addLast(nextFloat());
        bias.addLast(nextFloat());
    }
    if (shortList || (!hasWords() && keyCount > 0))
        reportShortKeyList(files->problems(), sourcePath);

    Motion* motion = new Motion(channelCount);
    for (int channel = 0; channel < channelCount; channel++)
        motion->addChannel(channel, &values[channel], &frames, &linearFlags, &tension, &continuity, &bias);
    motion->init();
    return motion;
}

// One envelope per channel: keys in seconds (radians for the angles), a span
// type per key (3 is linear), pre and end behaviours per channel.
Motion* LwsLoader::readEnvelopeMotion() {
    skipWords(1); // NumChannels
    const int channelCount = nextIntOrZero();
    std::vector<Envelope> envelopes;
    for (int envelope = 0; envelope < channelCount && hasWords(); envelope++) {
        envelopes.emplace_back();
        readEnvelope(envelopes.back());
    }
    // A count larger than the envelopes the text holds gets no more than an
    // item's nine slots beyond them: memory follows the file, not its counts.
    int slots = static_cast<int>(envelopes.size());
    if (slots < Motion::ITEM_CHANNEL_COUNT)
        slots = Motion::ITEM_CHANNEL_COUNT;
    Motion* motion = new Motion(channelCount < slots ? channelCount : slots);

    FloatLinkedList values, frames, tension, continuity, bias;
    IntLinkedList linearFlags;
    for (const Envelope& envelope : envelopes) {
        for (size_t key = 0; key < envelope.values.size(); key++) {
            values.addLast(envelope.values[key]);
            frames.addLast(envelope.frames[key]);
            linearFlags.addLast(envelope.linearFlags[key]);
            tension.addLast(0.0f);
            continuity.addLast(0.0f);
            bias.addLast(0.0f);
        }
        motion->setPreBehavior(envelope.channel, envelope.preBehavior);
        motion->setEndBehavior(envelope.channel, envelope.endBehavior);
        motion->addChannel(envelope.channel, &values, &frames, &linearFlags, &tension, &continuity, &bias);
        values.removeAllFloats();
        frames.removeAllFloats();
        linearFlags.removeAllInts();
        tension.removeAllFloats();
        continuity.removeAllFloats();
        bias.removeAllFloats();
    }
    motion->init();
    return motion;
}

// Channel n { Envelope k, k keys of ten words, Behaviors pre end }
void LwsLoader::readEnvelope(Envelope& envelope) {
    skipWords(1); // Channel
    envelope.channel = nextIntOrZero();
    skipWords(2); // { Envelope
    int keyCount = 0;
    if (!nextInt(&keyCount) || keyCount == 0)
        keyCount = 1;
    const bool angle = envelope.channel >= Motion::CHANNEL_HEADING && envelope.channel <= Motion::CHANNEL_BANK;
    for (int key = 0; key < keyCount && hasWords(); key++) {
        const String keyWord = nextWord();
        if (keyWord.getBuffer() == nullptr || !is(keyWord.getBuffer(), "Key"))
            reportShortKeyList(files->problems(), sourcePath);
        float value = nextFloat();
        const float time = nextFloat();
        const int spanType = nextIntOrZero();
        skipWords(6);
        envelope.values.push_back(angle ? value * kDegreesPerRadian : value);
        envelope.frames.push_back(time / kSecondsPerFrame);
        envelope.linearFlags.push_back(spanType == 3 ? 1 : 0);
    }
    skipWords(1); // Behaviors
    envelope.preBehavior = nextIntOrZero();
    envelope.endBehavior = nextIntOrZero();
    skipWords(1); // }
}
