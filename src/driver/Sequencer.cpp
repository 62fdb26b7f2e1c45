// Sequencer: the playlist tables applied to the engine, scene registration and the order scenes play in.
#include "driver/Sequencer.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/DataFolder.h"
#include "core/IntLinkedList.h"
#include "core/FloatLinkedList.h"
#include "core/ObjectLinkedList.h"
#include "core/Parse.h"
#include "core/ProblemReport.h"
#include "core/StringLinkedList.h"
#include "driver/Playlist.h"
#include "engine/Engine3d.h"
#include "engine/Scene3d.h"

namespace {

// Each callback gets the words of one record, as many as the count passed beside it to readRecords
// (1 here, 2, 2 and 4 below), and user is the Sequencer passed there.
void sceneRecord(void* user, const String* words) {
    static_cast<Sequencer*>(user)->addScene(words[0]);
}

void timeSyncRecord(void* user, const String* words) {
    static_cast<Sequencer*>(user)->setTimeSync(words[0], words[1]);
}

void transparentRecord(void* user, const String* words) {
    static_cast<Sequencer*>(user)->setTransparent(words[0], words[1]);
}

void backgroundRecord(void* user, const String* words) {
    static_cast<Sequencer*>(user)->setBackground(words[0], words[1], words[2], words[3]);
}

// A String's text for a message; a name without text (a quoted empty word) reads "".
std::string text(const String& s) {
    return s.getBuffer() != nullptr ? std::string(s.getBuffer(), static_cast<size_t>(s.getLength())) : std::string();
}

// The message is filed under the scene's path; for example, a missing "intro" with data folder
// "data" reads: not found: scene "intro" is left out of the playlist (add data/Scene/intro.lws or
// remove the name from data/scene.txt).
void reportSkippedScene(ProblemReport& report, const String& name, const String& path, const char* fault,
                        const DataFolder& data) {
    report.add(text(path), std::string(fault) + ": scene \"" + text(name) + "\" is left out of the playlist (add " +
                               data.path() + "/Scene/" + text(name) + ".lws or remove the name from " + data.path() +
                               "/scene.txt)");
}

// Both links start null; the time-sync list that receives the element deletes it with itself, as
// teardown relies on.
FloatElement* newTimeSync(float value) {
    FloatElement* element = new FloatElement();
    element->value = value;
    element->next = nullptr;
    element->previous = nullptr;
    return element;
}

// A colour word is read as an integer and cut to its low 8 bits, so a word that
// is no integer counts as 0, 256 becomes 0 and -1 becomes 255.
unsigned char colourByte(const String& word) {
    return (unsigned char)(Parse::stringToInt(word.getBuffer()) & 0xFF);
}

} // namespace

// The tables stay null until createTables and the engine until createEngine, so every method below
// checks for null before use.
Sequencer::Sequencer()
    : engine3d(nullptr), sceneNameList(nullptr), sceneIndexList(nullptr), sceneTimeSyncList(nullptr), sceneIndex(0),
      loopOnlyScene(false), frameWidth(640), frameHeight(480), renderThreads(1), preferCaches(true) {}

Sequencer::~Sequencer() {
    teardown();
}

// Only missing tables are made, so a second call keeps what the first one read.
void Sequencer::createTables() {
    if (sceneNameList == nullptr)
        sceneNameList = new StringLinkedList();
    if (sceneIndexList == nullptr)
        sceneIndexList = new IntLinkedList();
    if (sceneTimeSyncList == nullptr)
        sceneTimeSyncList = new ObjectLinkedList<FloatElement>();
}

void Sequencer::setFrameSize(int width, int height) {
    frameWidth = width;
    frameHeight = height;
}

// Each playlist position counts, so a scene listed twice adds twice; a scene adds (frames - 1)
// times its time sync, e.g. 101 frames at 50 ms give 5000 ms, and scenes without a camera or with
// one frame add nothing.
double Sequencer::getDemoMilliseconds() const {
    if (engine3d == nullptr || sceneNameList == nullptr)
        return 0.0;
    double total = 0.0;
    for (int i = 0; i < sceneNameList->getSize(); i++) {
        Scene3d* scene = engine3d->getScene(sceneNameList->getString(i));
        if (scene != nullptr && scene->hasCamera() && scene->getNumberOfSceneFrames() > 1.0f)
            total += (double)(scene->getNumberOfSceneFrames() - 1.0f) * getTimeSync(i);
    }
    return total;
}

void Sequencer::setRenderThreads(int threads) {
    renderThreads = threads;
}

void Sequencer::setCacheReading(bool prefer) {
    preferCaches = prefer;
}

// Thread count and cache reading are handed over only here, so setRenderThreads and
// setCacheReading must come first; once an engine exists, a second call changes nothing.
void Sequencer::createEngine(const DataFolder& data) {
    if (engine3d == nullptr) {
        engine3d = new Engine3d(data);
        engine3d->setRenderThreads(renderThreads);
        engine3d->setCacheReading(preferCaches);
        engine3d->fileLookup()->reportTo(problems);
    }
}

// scene.txt must be read first: setTimeSync only changes entries that addScene has already made.
// addScene also needs createTables to have run.
void Sequencer::readSceneLists(const DataFolder& data) {
    Playlist::readRecords(data.file("scene.txt"), 1, sceneRecord, this, problems);
    Playlist::readRecords(data.file("scenetimesync.txt"), 2, timeSyncRecord, this, problems);
}

void Sequencer::readSceneSettings(const DataFolder& data) {
    Playlist::readRecords(data.file("scenetransparent.txt"), 2, transparentRecord, this, problems);
    Playlist::readRecords(data.file("scenebackground.txt"), 4, backgroundRecord, this, problems);
}

// Every name is recorded before filtering, so listedSceneNames can show it. With playOnly set,
// only the first record naming that scene enters the playlist; a later duplicate is refused
// because the list is no longer empty.
void Sequencer::addScene(const String& name) {
    if (sceneNameList == nullptr)
        return;
    allSceneNames.push_back(name.getBuffer() != nullptr ? name.getBuffer() : "");
    if (onlyScene.getLength() > 0 && (name != onlyScene || sceneNameList->getSize() > 0))
        return;
    sceneNameList->addLast(name);
    sceneTimeSyncList->addLast(newTimeSync(DEFAULT_TIME_SYNC), name);
}

// A name that scene.txt did not list, or that playOnly filtered out, has no element and is
// ignored.
void Sequencer::setTimeSync(const String& name, const String& value) {
    if (sceneTimeSyncList == nullptr)
        return;
    FloatElement* element = sceneTimeSyncList->getObject(name);
    if (element == nullptr)
        return;
    float v = Parse::stringToFloat(value.getBuffer());
    // Zero, negative or unreadable values would stop or reverse the clock, or
    // divide by zero: such a scene plays at the default speed.
    element->value = (std::isfinite(v) && v > 0.0f) ? v : DEFAULT_TIME_SYNC;
}

// Every listed scene is loaded once; a position whose scene cannot be read is
// dropped from the playlist (with its time-sync value), so the demo goes on
// with the scenes that can play instead of waiting forever on an empty one.
void Sequencer::registerScenes() {
    // The empty-playlist message goes straight to standard error, not to the problem report. The
    // kept lists renumber positions: with A B C where B fails, C moves from position 2 to 1 and
    // takes its time sync along.
    if (sceneNameList == nullptr || engine3d == nullptr)
        return;
    const DataFolder& data = engine3d->dataFolder();
    if (sceneNameList->getSize() == 0)
        std::fprintf(stderr,
                     "demoplay: %s/scene.txt lists no scenes (the player reads its data folder, data/ in the "
                     "folder it is started from unless --data names another)\n",
                     data.path().c_str());
    StringLinkedList* kept = new StringLinkedList();
    ObjectLinkedList<FloatElement>* keptTimeSync = new ObjectLinkedList<FloatElement>();
    for (int i = 0; i < sceneNameList->getSize(); i++) {
        String name = sceneNameList->getString(i);
        // A name already registered is not loaded again, so a repeated playlist entry shares one
        // scene.
        engine3d->addSceneSoftware(name, name);
        if (!checkSceneFile(name, engine3d->getScene(name), data, engine3d->fileLookup()))
            continue;
        kept->addLast(name);
        // The time sync is read by the old position i, from the old list, which is deleted only
        // after the loop.
        keptTimeSync->addLast(newTimeSync(getTimeSync(i)), name);
        // One not-started flag per kept position, so this list always runs parallel to the kept
        // names.
        sceneIndexList->addLast(0);
    }
    delete sceneNameList;
    sceneNameList = kept;
    delete sceneTimeSyncList;
    sceneTimeSyncList = keptTimeSync;
}

// The problem is filed in the file lookup's report.
bool Sequencer::checkSceneFile(const String& name, Scene3d* scene, const DataFolder& data, FileLookup* files) {
    const char* fault = Engine3d::sceneFileProblem(name, scene, data, files);
    if (fault != nullptr)
        reportSkippedScene(files->problems(), name, Engine3d::scenePath(name, data), fault, data);
    return fault == nullptr;
}

ProblemReport& Sequencer::problemReport() {
    return problems;
}

// Must come before readSceneLists, because addScene does the filtering as the records arrive.
void Sequencer::playOnly(const String& name, bool loop) {
    onlyScene = name;
    loopOnlyScene = loop;
}

// Also true when no scene was named, when the tables were never made, or when the named scene made
// it into the playlist.
bool Sequencer::onlySceneListed() const {
    return onlyScene.getLength() == 0 || getSceneCount() > 0 || sceneNameList == nullptr;
}

// Empty result is shown as "(none)".
std::string Sequencer::listedSceneNames() const {
    std::string text;
    for (const std::string& name : allSceneNames)
        text += (text.empty() ? "" : " ") + name;
    return text.empty() ? "(none)" : text;
}

void Sequencer::setTransparent(const String& scene, const String& object) {
    if (engine3d != nullptr)
        engine3d->setTransparent(scene, object, object, true);
}

// Setting a colour also turns on clearing the back buffer with it; the engine ignores a scene name
// it does not know.
void Sequencer::setBackground(const String& scene, const String& r, const String& g, const String& b) {
    if (engine3d == nullptr)
        return;
    engine3d->setBackGroundColour(scene, colourByte(r), colourByte(g), colourByte(b));
    engine3d->setClearBackBufferWithColour(scene, true);
}

// The per-position flag makes this safe to call before every frame: a position starts once.
// Starting sets the viewport, makes the scene the only shown one, and marks the position 1.
bool Sequencer::startCurrentScene() {
    if (engine3d == nullptr || sceneIndexList == nullptr || sceneIndexList->getInt(sceneIndex) != 0)
        return false;
    String name = sceneNameList->getString(sceneIndex);
    engine3d->setViewPort(name, 0, 0, frameWidth, frameHeight);
    engine3d->setScene(name);
    sceneIndexList->setInt(1, sceneIndex);
    return true;
}

void Sequencer::runEngine(float step) {
    if (engine3d != nullptr)
        engine3d->run(step);
}

// Stays on a scene until its turn counter is above 0, or forever when looping. The last position
// does not advance; it reports the end instead. Otherwise the index grows, and the next
// startCurrentScene starts the new position.
bool Sequencer::moveOn() {
    Scene3d* scene = getCurrentScene();
    if (scene == nullptr)
        return false;
    if (engine3d->getSceneTurnCounter(getCurrentSceneName()) <= 0 || loopOnlyScene)
        return false;
    if (sceneIndex + 1 == sceneNameList->getSize())
        return true;
    sceneIndex++;
    return false;
}

// Null past the end of the playlist or before the engine exists.
Scene3d* Sequencer::getCurrentScene() const {
    if (engine3d == nullptr || sceneNameList == nullptr || sceneIndex >= sceneNameList->getSize())
        return nullptr;
    return engine3d->getScene(sceneNameList->getString(sceneIndex));
}

const unsigned int* Sequencer::getFrameBuffer() const {
    Scene3d* scene = getCurrentScene();
    return scene != nullptr ? scene->getFrameBuffer() : nullptr;
}

String Sequencer::getCurrentSceneName() const {
    if (sceneNameList == nullptr || sceneIndex >= sceneNameList->getSize())
        return String();
    return sceneNameList->getString(sceneIndex);
}

int Sequencer::getSceneIndex() const {
    return sceneIndex;
}

int Sequencer::getSceneCount() const {
    return sceneNameList != nullptr ? sceneNameList->getSize() : 0;
}

// Looked up by position, not by name, so duplicate names keep separate values; outside the list it
// returns the default.
float Sequencer::getTimeSync(int position) const {
    FloatElement* element = sceneTimeSyncList != nullptr ? sceneTimeSyncList->getObject(position) : nullptr;
    return element != nullptr ? element->value : DEFAULT_TIME_SYNC;
}

// The engine goes first, and each pointer is nulled after its delete, so the destructor after an
// explicit teardown deletes nothing twice.
void Sequencer::teardown() {
    delete engine3d;
    engine3d = nullptr;
    delete sceneNameList;
    sceneNameList = nullptr;
    delete sceneIndexList;
    sceneIndexList = nullptr;
    delete sceneTimeSyncList; // deletes the FloatElements and their names with it
    sceneTimeSyncList = nullptr;
}
