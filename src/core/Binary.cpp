// Binary: writing and reading the typed chunks of the engine's binary caches.
#include "core/Binary.h"

#include "core/FloatArrayList.h"
#include "core/IntArrayList.h"
#include "core/StringLinkedList.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const int HEADER_BYTES = 5; // type byte + 32-bit length

void storeLittleEndian(unsigned char* at, uint32_t v) {
    at[0] = static_cast<unsigned char>(v);
    at[1] = static_cast<unsigned char>(v >> 8);
    at[2] = static_cast<unsigned char>(v >> 16);
    at[3] = static_cast<unsigned char>(v >> 24);
}

uint32_t floatBits(float v) {
    uint32_t bits;
    memcpy(&bits, &v, sizeof(bits));
    return bits;
}

} // namespace

Binary::Binary()
    : data(nullptr), size(0), capacity(0), fileTools(new FileTools()), floatCursor(0), intCursor(0), textCursor(0) {}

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

FileTools::Result Binary::writeToFile(const String& path) {
    if (data == nullptr) {
        return FileTools::Result::CANNOT_OPEN; // nothing to write
    }
    return fileTools->writeFile(path.getBuffer(), reinterpret_cast<const char*>(data), size);
}

FileTools::Result Binary::readFile(const String& path) {
    free(data);
    data = nullptr;
    size = 0;
    capacity = 0;
    int bytes = 0;
    const FileTools::Result status = fileTools->readStringFile(path.getBuffer(), &bytes);
    if (status == FileTools::Result::DONE) {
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
    if (data == nullptr || offset < 0)
        return false;
    int32_t payload = 0;
    if (completeChunk(data, size, offset, type, &payload) < 0)
        return false;
    *length = payload;
    return true;
}

uint32_t Binary::readLittleEndian(const unsigned char* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

int64_t Binary::completeChunk(const unsigned char* bytes, int64_t size, int64_t offset, int* type, int32_t* length) {
    if (offset + HEADER_BYTES > size)
        return -1;
    *length = static_cast<int32_t>(readLittleEndian(bytes + offset + 1));
    if (*length < 0 || offset + HEADER_BYTES + *length > size)
        return -1;
    *type = bytes[offset];
    return offset + HEADER_BYTES + *length;
}

// Walks the 5-byte chunk headers (type byte, little-endian length) without
// trusting any length: a chunk that would run past the stream ends the walk.
void Binary::countChunks(int counts[4]) const {
    for (int type = 0; type < 4; type++)
        counts[type] = 0;
    if (data == nullptr)
        return;
    const unsigned char* bytes = data;
    int type = 0;
    int32_t length = 0;
    for (int64_t offset = 0; (offset = completeChunk(bytes, size, offset, &type, &length)) >= 0;)
        if (type >= 0 && type < 4)
            counts[type]++;
}

// One walk decodes the values into scratch arrays sized by the most chunks the
// stream could hold (every chunk takes at least 5 bytes), which are then copied
// into containers of the exact counts. A number chunk whose payload is not 4
// bytes reads as 0, as the cursor reads do.
void Binary::splitChunks(IntArrayList** ints, FloatArrayList** floats, StringLinkedList** texts) const {
    *texts = new StringLinkedList();
    const unsigned char* bytes = data;
    const size_t most = static_cast<size_t>(size / 5) + 1;
    int32_t* intScratch = static_cast<int32_t*>(std::malloc(most * sizeof(int32_t)));
    uint32_t* floatScratch = static_cast<uint32_t*>(std::malloc(most * sizeof(uint32_t)));
    int intCount = 0;
    int floatCount = 0;
    int type = 0;
    int32_t length = 0;
    int64_t offset = 0;
    while (intScratch && floatScratch) {
        // Fast path for runs of 4-byte number chunks, the bulk of every cache:
        // the next offset is then known without waiting for the length load.
        while (offset + 9 <= size && bytes[offset + 1] == 4 && bytes[offset + 2] == 0 && bytes[offset + 3] == 0 &&
               bytes[offset + 4] == 0 && bytes[offset] <= INT_CHUNK) {
            const uint32_t word = readLittleEndian(bytes + offset + 5);
            if (bytes[offset] == INT_CHUNK)
                intScratch[intCount++] = static_cast<int32_t>(word);
            else
                floatScratch[floatCount++] = word;
            offset += 9;
        }
        const int64_t next = completeChunk(bytes, size, offset, &type, &length);
        if (next < 0)
            break;
        const unsigned char* payload = bytes + offset + 5;
        if (type == INT_CHUNK) {
            intScratch[intCount++] = length == 4 ? static_cast<int32_t>(readLittleEndian(payload)) : 0;
        } else if (type == FLOAT_CHUNK) {
            floatScratch[floatCount++] = length == 4 ? readLittleEndian(payload) : 0;
        } else if (type == TEXT_CHUNK) {
            const char* text = reinterpret_cast<const char*>(payload);
            int textLength = 0;
            while (textLength < length && text[textLength] != '\0')
                textLength++;
            String value;
            value.setString(text, textLength);
            (*texts)->addLast(value);
        }
        offset = next;
    }
    *ints = new IntArrayList(intCount);
    *floats = new FloatArrayList(floatCount);
    if ((*ints)->buffer)
        std::memcpy((*ints)->buffer, intScratch, static_cast<size_t>(intCount) * sizeof(int32_t));
    if ((*floats)->buffer)
        std::memcpy((*floats)->buffer, floatScratch, static_cast<size_t>(floatCount) * sizeof(uint32_t));
    std::free(intScratch);
    std::free(floatScratch);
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
    return static_cast<int32_t>(readLittleEndian(data + offset + HEADER_BYTES));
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
