#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ListsForward.h"
#include "core/DataFolder.h"
#include "core/String.h"
#include "core/StringInput.h"
#include "scene/LwsReadResult.h"

class ObjectInstance;
class Mesh;
class SceneNode;
class SGI;
class Motion;
class FileLookup;

// LwsLoader: reads one LightWave scene text file and builds the scene from it:
// a node per object name, light, camera and bone, their instances and motions,
// pivots and parent links, bone rest poses, light settings, the ambient light
// and the preview range. Two dialects, chosen by the word after "LWSC": "3" is
// the newer one (envelopes per channel, seconds, radians, "/" paths, hexadecimal
// item numbers), and so are "4" and later, which also write an item id after
// the item keywords and plug-in blocks, both skipped; "1" and any other version
// word keep the older one (frames, degrees, "\" paths). The file is read as
// words; unknown words are skipped, so the constructs are read in file order:
// objects with their bones, then ambient and lights, then the camera. The
// first load writes a scrambled ".ch" companion beside the scene file, which
// later loads prefer.
// Registries, the node list and the file lookup are borrowed; nodes appended to
// sceneNodes are owned by that list. Object files are looked for in the data folder's
// object/, and the companion is written only inside the data folder.
class LwsLoader {
public:
    LwsLoader(ObjectLinkedList<SGI>* textures, ObjectLinkedList<SGI>* textures2, ObjectArrayList<SceneNode>* sceneNodes,
              ObjectLinkedList<Mesh>* meshes, const DataFolder& data, FileLookup* files);
    ~LwsLoader();

    LwsReadResult read(const char* path);   // load and parse one scene file
    LwsReadResult read(const String& path); // the same
    void setCompanionWriting(bool enabled); // false: never write the ".ch" file

    // Item number of a newer-dialect parent or exclusion word (hexadecimal digits):
    // bonePart true: the bone's number for a "4..." item, else the last four digits;
    // bonePart false: the last four digits. 0-based.
    static int convertHexaToNumber(const String& item, bool bonePart);
    static String companionPath(const String& path); // everything from the last "." -> ".ch"

private:
    // One newer-dialect channel as read, before the handler exists.
    struct Envelope {
        int channel = 0;
        int preBehavior = 0;
        int endBehavior = 0;
        std::vector<float> values; // degrees for the angle channels
        std::vector<float> frames;
        std::vector<int> linearFlags;
    };

    LwsLoader(const LwsLoader&) = delete;
    LwsLoader& operator=(const LwsLoader&) = delete;

    void startRead(const String& path); // parser state for a new file
    bool loadText(const String& path);  // companion first, else scene file
    void parseLoadedText();             // header, version word, body
    void readBody();                    // the body, word by word

    // Words
    String nextWord();                 // the next word; no text at the end
    const char* nextWordText();        // the same without a copy; valid until the next word
    bool skipWords(int count);         // false once the text has ended
    float nextFloat();                 // missing or odd word: 0
    bool nextInt(int* target);         // unchanged unless an integer
    int nextIntOrZero();               // 0 unless an integer
    bool hasWords() const;             // false once a scan found nothing
    String nextItemWord();             // the next word after an item id
    bool skipPlugin(const char* word); // a "Plugin ... EndPlugin" block

    // Constructs (each true when the word was its keyword)
    bool readPreview(const char* word);
    bool readObject(const char* word);
    bool readObjectMotion(const char* word);
    bool readPivot(const char* word);
    bool readBone(const char* word);
    bool readBoneSetting(const char* word);
    bool readBoneMotion(const char* word);
    bool readExcludeLight(const char* word);
    bool readAmbient(const char* word);
    bool readLightSetting(const char* word);
    bool readLight(const char* word);
    bool readCamera(const char* word);
    bool readEndBehavior(const char* word, Motion* motion);
    bool readParent(const char* word, Motion* motion);

    void setParent(Motion* motion, const String& item); // one parent word
    void makeBoneNode();                                // node of the pending bone
    void dropPendingBone();                             // a bone that never got a node
    void applyLightColours(float intensity);            // diffuse and ambient of the light
    SceneNode* newNode(const String& name);             // appended to sceneNodes, or null
    SceneNode* findNode(const String& name);            // first node of that name
    void indexExistingNodes();                          // names already in sceneNodes
    Motion* motionOf(ObjectInstance* instance);         // its current motion, or null

    // Motion blocks, read from the scanner's position (always a new motion, caller owns it)
    Motion* makeMotion();                  // by dialect
    Motion* readKeyListMotion();           // older dialect: one key list
    Motion* readEnvelopeMotion();          // newer dialect: envelopes
    void readEnvelope(Envelope& envelope); // one channel of the newer dialect

    // Borrowed from the scene
    ObjectLinkedList<SGI>* textures;
    ObjectLinkedList<SGI>* textures2;
    ObjectArrayList<SceneNode>* sceneNodes; // nodes appended here are owned by the list
    ObjectLinkedList<Mesh>* meshes;
    DataFolder data;       // where the demo's files are
    FileLookup* files;     // finds them, writes the companion
    bool companionWriting; // write the ".ch" on first load

    // What the read found so far, handed back by read()
    LwsReadResult result;
    String sourcePath; // the path read() was given

    // Parser state, carried from one construct to the next
    std::unique_ptr<StringInput> scanner;                          // during read
    bool wordsEnded;                                               // the scanner found no more words
    std::string bodyWord;                                          // the body's current keyword
    SceneNode* currentNode;                                        // node of the last construct
    ObjectInstance* currentInstance;                               // instance of the last construct
    Motion* currentMotion;                                         // last object or bone motion
    ObjectInstance* currentLight;                                  // set: no more object constructs
    ObjectInstance* currentCamera;                                 // set: no more light constructs
    ObjectInstance* currentBone;                                   // last bone
    int boneFalloffType;                                           // copied into every new bone
    std::unique_ptr<ObjectInstance> pendingBone;                   // bone waiting for its node
    String boneName;                                               // name of the pending bone
    float ambientRed, ambientGreen, ambientBlue;                   // ambient colour as read (0..255)
    float ambientIntensity;                                        // ambient intensity as read
    String lightRedText, lightGreenText, lightBlueText;            // last "LightColor" words
    String cameraNodeName;                                         // node of the last camera
    String objectMotionName;                                       // name of attached object motions
    String boneMotionName;                                         // name of attached bone motions
    std::unordered_map<std::string, SceneNode*> nodesByName;       // first node of each name
    std::unordered_map<std::string, SceneNode*> cameraNodesByName; // first camera node of each name
};
