#pragma once

#include "core/FileTools.h"
#include "core/String.h"

// BinaryInput: reads bytes, 16/32-bit integers and floats in either byte
// order from a whole file held in memory. A read that would pass the end
// returns 0 (0.0, null), does not move, and clears getBinaryStatus().
class BinaryInput {
public:
    BinaryInput();  // no buffer; little-endian
    ~BinaryInput(); // frees the buffer and the last word

    FileTools::Result readFile(const char* path);      // loads the whole file (DONE = read)
    FileTools::Result readFile(const String& path);    // as above
    void setBuffer(const unsigned char* bytes, int n); // reads from a copy of n bytes instead of a file
    void setBigEndian(bool on);                        // byte order of getShort, getInt, getFloat
    int getChar();                                     // next byte, signed (-128 ... 127)
    int getShort();                                    // next 16-bit value, sign-extended
    int peekShort();                                   // as getShort without moving
    int getInt();                                      // next signed 32-bit value
    float getFloat();                                  // next IEEE single
    char* getWord();                     // NUL-terminated text at the position (owned until the next getWord)
    char* getWord(int n);                // next n bytes as a NUL-terminated text
    bool jumpForward(int n);             // skips n bytes; n <= 0 or past the end fails without moving
    bool setInternBufferPosition(int p); // moves to byte p, 0 <= p <= size
    int getInternBufferPosition() const { return static_cast<int>(current - internBuffer); } // current byte offset
    int getInternBufferSize() const { return internBufferSize; }                             // bytes loaded
    unsigned char* getInternBuffer() const { return internBuffer; }                          // the loaded bytes
    bool getBinaryStatus() const { return binaryStatus; }          // whether the last read or move succeeded
    bool getScanBinaryStatus() const { return scanBinaryStatus; }  // true after construction and after a load
    FileTools::Result getFileStatus() const { return fileStatus; } // result of the last readFile
    int getCharCounter() const { return charCounter; }             // bytes consumed since resetCharCounter
    void resetCharCounter();                                       // charCounter = 0

private:
    BinaryInput(const BinaryInput&) = delete;
    BinaryInput& operator=(const BinaryInput&) = delete;

    bool canRead(int n);                              // clears binaryStatus; whether n bytes remain
    void consumed(int n);                             // advances by n, counts them, sets binaryStatus
    unsigned int readUnsigned(int n);                 // n bytes (2 or 4) in the selected byte order
    char* keepWord(const unsigned char* from, int n); // replaces word by a NUL-terminated copy

    FileTools::Result fileStatus; // result of the last readFile
    unsigned char* internBuffer;  // the loaded file, malloc'd
    unsigned char* current;       // read position
    unsigned char* end;           // internBuffer + internBufferSize
    char* word;                   // text of the last getWord
    int internBufferSize;         // bytes loaded
    bool scanBinaryStatus;        // true after construction and after a load
    bool bigEndian;               // byte order of multi-byte reads
    bool binaryStatus;            // the last read or move succeeded
    int charCounter;              // bytes consumed since resetCharCounter
    FileTools fileTools;          // loads the file
};
