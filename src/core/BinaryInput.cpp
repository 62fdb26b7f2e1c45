// BinaryInput: bytes, integers and floats read in either byte order from a file held in memory.
#include "core/BinaryInput.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

BinaryInput::BinaryInput()
    : fileStatus(FileTools::Result::CANNOT_OPEN), internBuffer(nullptr), current(nullptr), end(nullptr), word(nullptr),
      internBufferSize(0), scanBinaryStatus(true), bigEndian(false), binaryStatus(false), charCounter(0) {}

BinaryInput::~BinaryInput() {
    free(internBuffer);
    free(word);
}

FileTools::Result BinaryInput::readFile(const char* path) {
    free(internBuffer);
    internBuffer = nullptr;
    int bytes = 0;
    fileStatus = fileTools.readStringFile(path, &bytes);
    if (fileStatus == FileTools::Result::DONE) {
        internBuffer = reinterpret_cast<unsigned char*>(fileTools.result);
    } else {
        bytes = 0;
    }
    fileTools.result = nullptr;
    internBufferSize = bytes;
    current = internBuffer;
    end = internBuffer + internBufferSize;
    scanBinaryStatus = true;
    charCounter = 0;
    return fileStatus;
}

FileTools::Result BinaryInput::readFile(const String& path) {
    return readFile(path.getBuffer());
}

void BinaryInput::setBuffer(const unsigned char* bytes, int n) {
    free(internBuffer);
    internBuffer = nullptr;
    internBufferSize = 0;
    if (bytes != nullptr && n > 0) {
        internBuffer = static_cast<unsigned char*>(malloc(static_cast<size_t>(n)));
        if (internBuffer != nullptr) {
            memcpy(internBuffer, bytes, static_cast<size_t>(n));
            internBufferSize = n;
        }
    }
    current = internBuffer;
    end = internBuffer + internBufferSize;
    scanBinaryStatus = true;
    charCounter = 0;
}

void BinaryInput::setBigEndian(bool on) {
    bigEndian = on;
}

// Every read checks here that its whole value lies before the end.
bool BinaryInput::canRead(int n) {
    binaryStatus = false;
    return internBuffer != nullptr && n >= 0 && end - current >= n;
}

void BinaryInput::consumed(int n) {
    current += n;
    charCounter += n;
    binaryStatus = true;
}

unsigned int BinaryInput::readUnsigned(int n) {
    unsigned int value = 0;
    for (int i = 0; i < n; i++) {
        unsigned int byte = current[bigEndian ? i : n - 1 - i];
        value = value << 8 | byte;
    }
    return value;
}

int BinaryInput::getChar() {
    if (!canRead(1)) {
        return 0;
    }
    int value = static_cast<signed char>(*current);
    consumed(1);
    return value;
}

int BinaryInput::getShort() {
    if (!canRead(2)) {
        return 0;
    }
    int value = static_cast<int16_t>(readUnsigned(2));
    consumed(2);
    return value;
}

int BinaryInput::peekShort() {
    if (!canRead(2)) {
        return 0;
    }
    binaryStatus = true;
    return static_cast<int16_t>(readUnsigned(2));
}

int BinaryInput::getInt() {
    if (!canRead(4)) {
        return 0;
    }
    int value = static_cast<int32_t>(readUnsigned(4));
    consumed(4);
    return value;
}

float BinaryInput::getFloat() {
    if (!canRead(4)) {
        return 0.0f;
    }
    uint32_t bits = readUnsigned(4);
    float value;
    memcpy(&value, &bits, sizeof(value));
    consumed(4);
    return value;
}

char* BinaryInput::keepWord(const unsigned char* from, int n) {
    char* copy = static_cast<char*>(malloc(static_cast<size_t>(n) + 1));
    if (copy == nullptr) {
        return nullptr;
    }
    memcpy(copy, from, static_cast<size_t>(n));
    copy[n] = 0;
    free(word);
    word = copy;
    return word;
}

// A text without its NUL before the end of the buffer is not a text: the
// read fails and the position stays.
char* BinaryInput::getWord() {
    if (!canRead(1)) {
        return nullptr;
    }
    const void* terminator = memchr(current, 0, static_cast<size_t>(end - current));
    if (terminator == nullptr) {
        return nullptr;
    }
    int n = static_cast<int>(static_cast<const unsigned char*>(terminator) - current);
    if (keepWord(current, n) == nullptr) {
        return nullptr;
    }
    consumed(n + 1);
    return word;
}

char* BinaryInput::getWord(int n) {
    if (!canRead(n) || keepWord(current, n) == nullptr) {
        return nullptr;
    }
    consumed(n);
    return word;
}

// Mended: a jump used to move the position past the end of the buffer (and
// a negative chunk length from a file moved it back, so a chunk loop never
// ended). A jump now has to land inside the buffer, and only forwards.
bool BinaryInput::jumpForward(int n) {
    if (n <= 0 || !canRead(n)) {
        binaryStatus = false;
        return false;
    }
    consumed(n);
    return true;
}

bool BinaryInput::setInternBufferPosition(int p) {
    binaryStatus = p >= 0 && p <= internBufferSize;
    if (binaryStatus) {
        current = internBuffer + p;
    }
    return binaryStatus;
}

void BinaryInput::resetCharCounter() {
    charCounter = 0;
}
