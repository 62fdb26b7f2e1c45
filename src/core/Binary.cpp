#include "core/Binary.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const int HEADER_BYTES = 5;  // type byte + 32-bit length

void storeLittleEndian(unsigned char* at, uint32_t v) {
    at[0] = static_cast<unsigned char>(v);
    at[1] = static_cast<unsigned char>(v >> 8);
    at[2] = static_cast<unsigned char>(v >> 16);
    at[3] = static_cast<unsigned char>(v >> 24);
}

uint32_t loadLittleEndian(const unsigned char* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

uint32_t floatBits(float v) {
    uint32_t bits;
    memcpy(&bits, &v, sizeof(bits));
    return bits;
}

}  // namespace

Binary::Binary()
    : data(nullptr), size(0), capacity(0), fileTools(new FileTools()), floatCursor(0),
      intCursor(0), textCursor(0) {
}

Binary::~Binary() {
    free(data);
    delete fileTools;
}

// Mended: every append used to copy the whole stream into a new buffer, so
// building a cache was quadratic in its size. The buffer now grows by
// doubling; the bytes of the stream are the same (BM_Binary_addInt in
// bench/bench_core.cpp: the time per chunk stays flat from 1 Ki to 256 Ki
// chunks). The header is written byte by byte, little-endian, on every host.
unsigned char* Binary::appendChunk(int type, int length) {
    int64_t needed = static_cast<int64_t>(size) + HEADER_BYTES + length;
    if (length < 0 || needed > INT32_MAX) {
        return nullptr;
    }
    if (needed > capacity) {
        int64_t grown = capacity > 0 ? static_cast<int64_t>(capacity) * 2 : 64;
        if (grown < needed) {
            grown = needed;
        }
        if (grown > INT32_MAX) {
            grown = INT32_MAX;
        }
        unsigned char* larger = static_cast<unsigned char*>(realloc(data, static_cast<size_t>(grown)));
        if (larger == nullptr) {
            return nullptr;
        }
        data = larger;
        capacity = static_cast<int>(grown);
    }
    unsigned char* chunk = data + size;
    chunk[0] = static_cast<unsigned char>(type);
    storeLittleEndian(chunk + 1, static_cast<uint32_t>(length));
    size = static_cast<int>(needed);
    return chunk + HEADER_BYTES;
}

void Binary::addInt(int v) {
    unsigned char* payload = appendChunk(INT_CHUNK, 4);
    if (payload != nullptr) {
        storeLittleEndian(payload, static_cast<uint32_t>(v));
    }
}

void Binary::addFloat(float v) {
    unsigned char* payload = appendChunk(FLOAT_CHUNK, 4);
    if (payload != nullptr) {
        storeLittleEndian(payload, floatBits(v));
    }
}

void Binary::addString(const String& s) {
    if (s.getBuffer() == nullptr) {
        return;
    }
    unsigned char* payload = appendChunk(TEXT_CHUNK, s.getLength() + 1);
    if (payload != nullptr) {
        memcpy(payload, s.getBuffer(), static_cast<size_t>(s.getLength()));
        payload[s.getLength()] = 0;
    }
}

void Binary::addCharBuffer(const char* bytes, int n) {
    if (bytes == nullptr || n < 0) {
        return;
    }
    unsigned char* payload = appendChunk(RAW_CHUNK, n);
    if (payload != nullptr && n > 0) {
        memcpy(payload, bytes, static_cast<size_t>(n));
    }
}

int Binary::writeToFile(const String& path) {
    if (data == nullptr) {
        return FileTools::CANNOT_OPEN;                          // nothing to write
    }
    return fileTools->writeFile(path.getBuffer(), reinterpret_cast<const char*>(data), size);
}

int Binary::readFile(const String& path) {
    free(data);
    data = nullptr;
    size = 0;
    capacity = 0;
    int bytes = 0;
    int status = fileTools->readStringFile(path.getBuffer(), &bytes);
    if (status == FileTools::DONE) {
        data = reinterpret_cast<unsigned char*>(fileTools->result);
        size = bytes;
        capacity = bytes + 1;
    }
    fileTools->result = nullptr;
    floatCursor = 0;
    intCursor = 0;
    textCursor = 0;
    return status;
}

// Mended: the walk trusted the length word, so a negative length looped
// forever and a long one read past the stream. A chunk counts only when its
// header and its whole payload lie inside the stream (64-bit sums); any
// other chunk ends the stream for every reader.
bool Binary::chunkAt(int offset, int* type, int* length) const {
    if (data == nullptr || offset < 0 || static_cast<int64_t>(offset) + HEADER_BYTES > size) {
        return false;
    }
    int32_t payload = static_cast<int32_t>(loadLittleEndian(data + offset + 1));
    if (payload < 0 || static_cast<int64_t>(offset) + HEADER_BYTES + payload > size) {
        return false;
    }
    *type = data[offset];
    *length = payload;
    return true;
}

int Binary::skipChunk(int offset) const {
    int type = 0;
    int length = 0;
    if (!chunkAt(offset, &type, &length)) {
        return size;
    }
    return offset + HEADER_BYTES + length;
}

int Binary::nextChunk(int type, int offset) const {
    int found = 0;
    int length = 0;
    while (chunkAt(offset, &found, &length)) {
        if (found == type) {
            return offset;
        }
        offset += HEADER_BYTES + length;
    }
    return size;
}

int Binary::findChunk(int type, int n) const {
    if (n < 0) {
        return -1;
    }
    int offset = nextChunk(type, 0);
    for (int seen = 0; seen < n && offset < size; seen++) {
        offset = nextChunk(type, skipChunk(offset));
    }
    return offset < size ? offset : -1;
}

// The 4-byte payload of an int or float chunk; 0 when the chunk is shorter.
int Binary::readIntAt(int offset) const {
    int type = 0;
    int length = 0;
    if (!chunkAt(offset, &type, &length) || length < 4) {
        return 0;
    }
    return static_cast<int32_t>(loadLittleEndian(data + offset + HEADER_BYTES));
}

// Mended: a text without its NUL used to be read on past its chunk. It now
// ends at its NUL or at the end of its chunk, whichever comes first.
String Binary::readTextAt(int offset) const {
    String text;
    int type = 0;
    int length = 0;
    if (chunkAt(offset, &type, &length)) {
        text.setString(reinterpret_cast<const char*>(data + offset + HEADER_BYTES), length);
    }
    return text;
}

static float floatFromBits(int bits) {
    float v;
    memcpy(&v, &bits, sizeof(v));
    return v;
}

int Binary::getInt(int n) {
    int offset = findChunk(INT_CHUNK, n);
    return offset >= 0 ? readIntAt(offset) : 0;
}

float Binary::getFloat(int n) {
    int offset = findChunk(FLOAT_CHUNK, n);
    return offset >= 0 ? floatFromBits(readIntAt(offset)) : 0.0f;
}

String Binary::getString(int n) {
    int offset = findChunk(TEXT_CHUNK, n);
    return offset >= 0 ? readTextAt(offset) : String();
}

char* Binary::getCharBuffer(int n, int* length) {
    int offset = findChunk(RAW_CHUNK, n);
    int type = 0;
    int bytes = 0;
    if (offset < 0 || !chunkAt(offset, &type, &bytes)) {
        if (length != nullptr) {
            *length = 0;
        }
        return nullptr;
    }
    if (length != nullptr) {
        *length = bytes;
    }
    return reinterpret_cast<char*>(data + offset + HEADER_BYTES);
}

// Cursor reads check that a chunk of their type is under the cursor, so a
// cursor at the end (or left on an old offset) reads the neutral value.
void Binary::resetInternIndexForInt() {
    intCursor = nextChunk(INT_CHUNK, 0);
}

int Binary::getInt() {
    return nextChunk(INT_CHUNK, intCursor) == intCursor ? readIntAt(intCursor) : 0;
}

void Binary::internIndexForwardForInt() {
    intCursor = nextChunk(INT_CHUNK, skipChunk(intCursor));
}

void Binary::resetInternIndexForFloat() {
    floatCursor = nextChunk(FLOAT_CHUNK, 0);
}

float Binary::getFloat() {
    return nextChunk(FLOAT_CHUNK, floatCursor) == floatCursor ? floatFromBits(readIntAt(floatCursor)) : 0.0f;
}

void Binary::internIndexForwardForFloat() {
    floatCursor = nextChunk(FLOAT_CHUNK, skipChunk(floatCursor));
}

void Binary::resetInternIndexForString() {
    textCursor = nextChunk(TEXT_CHUNK, 0);
}

String Binary::getString() {
    return nextChunk(TEXT_CHUNK, textCursor) == textCursor ? readTextAt(textCursor) : String();
}

void Binary::internIndexForwardForString() {
    textCursor = nextChunk(TEXT_CHUNK, skipChunk(textCursor));
}

const unsigned char* Binary::getData() const {
    return data;
}

int Binary::getSize() const {
    return size;
}
