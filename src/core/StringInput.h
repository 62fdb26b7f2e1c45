#pragma once

#include "core/FileTools.h"
#include "core/String.h"

// StringInput: loads a whole text file and hands it out word by word.
// Separators are space, tab, line feed and carriage return; rows are counted
// on carriage returns only. A word starting with '"' runs to the next '"'.
// The word returned by a scan lives until the next scan: copy it at once.
class StringInput {
public:
    StringInput();  // no text; quote mode on; fresh word arrays
    ~StringInput(); // frees the text and the word array

    FileTools::Result readFile(const String& path); // loads the file (DONE = read), then reset()
    void reset();                                   // scan from the start; resizes a shared word array to the text
    void resetScanWord();                           // scan from the start; keeps end and the word array
    char* scanWord();                               // next word, or null
    char* scanWord(bool backwards);                 // true: the word before the cursor, scanning towards the start
    bool getScanWordStatus() const;                 // false at the end of the text or after a failed scan
    void storeWordsInOneBlock(int bytes); // later words share one array; readFile and reset resize it to the text
    FileTools::Result writeToFile(const String& path); // writes the text (a single NUL without text)
    FileTools::Result writeToFile(const char* path);   // as above
    void swapNibbles();                                // swaps the 4-bit halves of every byte of the text

    void setQuoteMode(bool on);                                    // whether '"' starts a quoted word
    bool getQuoteMode() const { return quoteMode; }                // see setQuoteMode
    FileTools::Result getFileStatus() const { return fileStatus; } // result of the last readFile
    char* getBuffer() const { return buffer; }                     // the whole text; null without text
    int getSize() const { return size; }                           // characters of the text
    int getRowNumber() const { return rowNumber; }                 // rows counted so far (carriage returns + 1)
    bool getNewRow() const { return newRow; }                      // whether the last scan passed a carriage return
    char* getRowStart() const { return rowStart; } // position just after the last carriage return passed

private:
    StringInput(const StringInput&) = delete;
    StringInput& operator=(const StringInput&) = delete;

    bool isSeparator(char c) const;              // space, tab, line feed, carriage return
    void passCharacter();                        // advances the cursor, counting a carriage return as a row
    void skipSeparators();                       // advances over separators, counting rows
    char* wordArrayFor(int count);               // an array with room for count characters and a NUL
    char* takeWord(const char* from, int count); // copies count characters into the word array

    bool quoteMode;               // '"' starts a word that may hold separators
    char* buffer;                 // the whole text, NUL-terminated; null without text
    char* cursor;                 // scan position inside buffer
    char* end;                    // buffer + size
    char* wordBuffer;             // array of the last word returned
    int size;                     // characters in buffer
    bool freshWordBuffer;         // true: a new array per word; false: one shared array
    int wordBufferSize;           // bytes of the shared word array
    bool scanStatus;              // whether the last scan found something
    bool newRow;                  // the last scan passed a carriage return
    char* rowStart;               // just after the last carriage return passed
    int rowNumber;                // rows counted by carriage returns, from 1
    FileTools::Result fileStatus; // result of the last readFile
    FileTools fileTools;          // does the reading and writing
};
