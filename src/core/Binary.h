#pragma once

#include <cstdint>

#include "core/FileTools.h"
#include "core/String.h"

class FloatArrayList;
class IntArrayList;
class StringLinkedList;

// Binary: a growable in-memory chunk stream, the format of the engine's
// binary caches. Each chunk is 1 type byte (0 float, 1 int, 2 text, 3 raw),
// a signed 32-bit little-endian payload length, then the payload; ints and
// floats are little-endian on every host. Values are read per type, by index
// or with one cursor per type. Truncated or malformed chunks end the stream.
class Binary {
public:
    enum ChunkType { FLOAT_CHUNK = 0, INT_CHUNK = 1, TEXT_CHUNK = 2, RAW_CHUNK = 3 };

    Binary();  // empty stream
    ~Binary(); // frees the stream

    void addInt(int v);                           // appends an int chunk
    void addFloat(float v);                       // appends a float chunk
    void addString(const String& s);              // appends a text chunk with its NUL; no text: nothing
    void addCharBuffer(const char* bytes, int n); // appends a raw chunk of n bytes; null or n < 0: nothing
    FileTools::Result writeToFile(const String& path); // replaces the file with the stream (CANNOT_OPEN when empty)
    FileTools::Result readFile(const String& path);    // the whole file becomes the stream (DONE = read)

    int getInt(int n);                       // n-th int (from 0); 0 when none
    float getFloat(int n);                   // n-th float; 0.0 when none
    String getString(int n);                 // n-th text; no text when none
    char* getCharBuffer(int n, int* length); // n-th raw payload inside the stream and its length; null when none

    void resetInternIndexForInt();      // int cursor on the first int chunk (or the end)
    int getInt();                       // int at the cursor; 0 at the end
    void internIndexForwardForInt();    // int cursor to the next int chunk (or the end)
    void resetInternIndexForFloat();    // the same for floats
    float getFloat();                   // float at the cursor; 0.0 at the end
    void internIndexForwardForFloat();  // float cursor to the next float chunk (or the end)
    void resetInternIndexForString();   // the same for texts
    String getString();                 // text at the cursor (up to its NUL or chunk end); no text at the end
    void internIndexForwardForString(); // text cursor to the next text chunk (or the end)

    const unsigned char* getData() const; // the stream bytes; null when empty
    int getSize() const;                  // bytes in the stream

    // Number of chunks of each type (0 float, 1 int, 2 text, 3 raw), counting
    // only chunks that lie wholly inside the stream.
    void countChunks(int counts[4]) const;
    // The int, float and text values, each in stream order, in one sequential
    // walk (the same values the per-type cursors give). The caller owns the
    // three new containers; raw chunks are skipped.
    void splitChunks(IntArrayList** ints, FloatArrayList** floats, StringLinkedList** texts) const;

    // The little-endian 32-bit word at at (any alignment).
    static uint32_t readLittleEndian(const unsigned char* at);
    // The chunk at offset of bytes[0, size): the offset just past it, with its
    // type and payload length, or -1 when no complete chunk starts there.
    static int64_t completeChunk(const unsigned char* bytes, int64_t size, int64_t offset, int* type, int32_t* length);

private:
    Binary(const Binary&) = delete;
    Binary& operator=(const Binary&) = delete;

    unsigned char* appendChunk(int type, int length);       // room for one chunk with its header; null without memory
    bool chunkAt(int offset, int* type, int* length) const; // header of a complete chunk at offset
    int findChunk(int type, int n) const;                   // offset of the n-th chunk of type; -1 when none
    int nextChunk(int type, int offset) const; // offset of the first chunk of type at or after offset; size if none
    int skipChunk(int offset) const;           // offset after the chunk at offset; size when none
    int readIntAt(int offset) const;           // 4-byte little-endian payload of the chunk at offset
    String readTextAt(int offset) const;       // text payload of the chunk at offset

    unsigned char* data;  // the stream, malloc'd; null when empty
    int size;             // bytes in data
    int capacity;         // bytes allocated for data
    FileTools* fileTools; // reads and writes the files
    int floatCursor;      // offset of the current float chunk (size at the end)
    int intCursor;        // offset of the current int chunk
    int textCursor;       // offset of the current text chunk
};
