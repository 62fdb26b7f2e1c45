// Properties: key lookups in a settings file of word pairs.
#include "core/Properties.h"

#include "core/StringInput.h"

namespace {
const int WORD_BYTES = 1000; // shared word array; the scanner grows it for longer words
}

Properties::Properties() : scanner(new StringInput()), count(0), currentKey(new String()), currentValue(new String()) {
    scanner->storeWordsInOneBlock(WORD_BYTES);
}

Properties::~Properties() {
    delete scanner;
    delete currentKey;
    delete currentValue;
}

// Each word is copied out at once: the scanner reads every word into the
// same shared array.
bool Properties::scanPair() {
    *currentKey = String(scanner->scanWord());
    *currentValue = String(scanner->scanWord());
    return currentKey->getBuffer() != nullptr && currentValue->getBuffer() != nullptr;
}

FileTools::Result Properties::readFile(const String& path) {
    const FileTools::Result status = scanner->readFile(path);
    count = 0;
    while (scanner->getScanWordStatus()) {
        if (scanPair()) {
            count++;
        }
    }
    return status;
}

// The first pair whose key is key, complete or not: a key without a value
// (an empty quoted word, or the last word) hides any later pair with that key.
char* Properties::getData(const String& key) {
    scanner->resetScanWord();
    while (scanner->getScanWordStatus()) {
        scanPair();
        if (*currentKey == key) {
            return currentValue->getBuffer();
        }
    }
    return nullptr;
}

int Properties::size() const {
    return count;
}

char* Properties::getKey(int n) {
    int index = 0;
    scanner->resetScanWord();
    while (n >= 0 && scanner->getScanWordStatus()) {
        if (scanPair() && index++ == n) {
            return currentKey->getBuffer();
        }
    }
    return nullptr;
}

char* Properties::getData(int n) {
    return getKey(n) != nullptr ? currentValue->getBuffer() : nullptr;
}

// Counted as getKey and size count: only complete pairs have a position, so
// the index always names the pair getKey(index) returns. The pair stays in the
// scratch texts.
int Properties::getDataIndex(const String& key) {
    int index = 0;
    scanner->resetScanWord();
    while (scanner->getScanWordStatus()) {
        if (!scanPair()) {
            continue;
        }
        if (*currentKey == key) {
            return index;
        }
        index++;
    }
    return -1;
}
