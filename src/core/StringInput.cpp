// StringInput: a whole text file handed out word by word, quoted words kept whole.
#include "core/StringInput.h"

#include <cstdlib>
#include <cstring>

namespace {
const char QUOTE = '"';
const char CARRIAGE_RETURN = 13;
} // namespace

StringInput::StringInput()
    : quoteMode(true), buffer(nullptr), cursor(nullptr), end(nullptr), wordBuffer(nullptr), size(0),
      freshWordBuffer(true), wordBufferSize(0), scanStatus(true), newRow(false), rowStart(nullptr), rowNumber(1),
      fileStatus(FileTools::Result::CANNOT_OPEN) {}

StringInput::~StringInput() {
    free(buffer);
    free(wordBuffer);
}

// The text array is taken over from fileTools and its pointer is cleared there. After a failed
// read, size is 0 and buffer is null, so every scan returns null.
FileTools::Result StringInput::readFile(const String& path) {
    free(buffer);
    buffer = nullptr;
    size = 0;
    fileStatus = fileTools.readStringFile(path.getBuffer(), &size);
    if (fileStatus == FileTools::Result::DONE) {
        buffer = fileTools.result;
    } else {
        size = 0;
    }
    fileTools.result = nullptr;
    reset();
    return fileStatus;
}

void StringInput::reset() {
    resetScanWord();
    end = buffer + size;
    // In shared mode the word array is made size+1 bytes, enough for the whole text as one word.
    // In fresh mode it is left to the next scan.
    if (!freshWordBuffer) {
        free(wordBuffer);
        wordBuffer = static_cast<char*>(malloc(static_cast<size_t>(size) + 1));
        wordBufferSize = wordBuffer != nullptr ? size + 1 : 0;
    }
}

void StringInput::resetScanWord() {
    cursor = buffer;
    rowNumber = 1;
    rowStart = buffer;
    newRow = false;
    scanStatus = true;
}

bool StringInput::isSeparator(char c) const {
    return c == ' ' || c == '\t' || c == '\n' || c == CARRIAGE_RETURN;
}

void StringInput::passCharacter() {
    // Only a carriage return counts a row: in "a\r\nb" the row number goes from 1 to 2, and
    // rowStart points at the line feed.
    if (*cursor == CARRIAGE_RETURN) {
        newRow = true;
        rowStart = cursor + 1;
        rowNumber++;
    }
    cursor++;
}

// A UTF-8 byte-order mark that some editors put at the start of a text file
// is no part of the first word: it is passed over like a separator.
void StringInput::skipSeparators() {
    if (cursor == buffer && end - buffer >= 3 && static_cast<unsigned char>(buffer[0]) == 0xEF &&
        static_cast<unsigned char>(buffer[1]) == 0xBB && static_cast<unsigned char>(buffer[2]) == 0xBF) {
        cursor += 3;
    }
    while (cursor < end && isSeparator(*cursor)) {
        passCharacter();
    }
}

// Mended: words longer than the shared array were copied past its end. The
// shared array now grows to hold the longest word met.
char* StringInput::wordArrayFor(int count) {
    // In fresh mode the previous word is freed here, which is why a returned word is gone after
    // the next scan.
    if (freshWordBuffer) {
        free(wordBuffer);
        wordBuffer = static_cast<char*>(malloc(static_cast<size_t>(count) + 1));
        wordBufferSize = wordBuffer != nullptr ? count + 1 : 0;
    } else if (wordBufferSize < count + 1) {
        char* grown = static_cast<char*>(realloc(wordBuffer, static_cast<size_t>(count) + 1));
        if (grown == nullptr) {
            return nullptr;
        }
        wordBuffer = grown;
        wordBufferSize = count + 1;
    }
    return wordBuffer;
}

char* StringInput::takeWord(const char* from, int count) {
    char* word = wordArrayFor(count);
    if (word == nullptr) {
        scanStatus = false;
        return nullptr;
    }
    memcpy(word, from, static_cast<size_t>(count));
    word[count] = 0;
    return word;
}

char* StringInput::scanWord() {
    // Every early return below leaves scanStatus false, except an empty quoted word.
    scanStatus = false;
    if (buffer == nullptr || cursor == nullptr || cursor > end) {
        return nullptr;
    }
    newRow = false;
    // Separators are skipped only at the first character of the text, on the last one or on a
    // separator. Elsewhere a NUL ends the scan. At end the cursor rests on the terminator, so a
    // scan there returns null.
    bool atEdge = cursor == buffer || cursor == end - 1;
    if (atEdge || isSeparator(*cursor)) {
        skipSeparators();
    } else if (*cursor == 0) {
        return nullptr;
    }
    if (cursor >= end) {
        return nullptr;
    }
    scanStatus = true;
    if (quoteMode && *cursor == QUOTE) {
        cursor++;
        if (cursor >= end) {
            scanStatus = false;
            return nullptr;
        }
        char* start = cursor;
        // passCharacter keeps counting carriage returns inside quotes. A missing closing quote
        // makes the word run to the end of the text.
        while (cursor < end && *cursor != QUOTE) {
            passCharacter();
        }
        int count = static_cast<int>(cursor - start);
        if (cursor < end) {
            cursor++; // the closing quote
        }
        // For "" the result is null while scanStatus stays true.
        return count > 0 ? takeWord(start, count) : nullptr;
    }
    char* start = cursor;
    // A carriage return is itself a separator, so a plain word never passes one and cursor++ needs
    // no row counting.
    while (cursor < end && !isSeparator(*cursor)) {
        cursor++;
    }
    return takeWord(start, static_cast<int>(cursor - start));
}

// The mirror image of scanWord without quotes: the word that ends just
// before the cursor; the cursor moves to the word's first character.
char* StringInput::scanWord(bool backwards) {
    if (!backwards) {
        return scanWord();
    }
    scanStatus = false;
    if (buffer == nullptr || cursor == nullptr || cursor > end) {
        return nullptr;
    }
    // Example: in "ab cd" with the cursor at 5, wordEnd is 5 and at stops at 3, giving "cd" with
    // the cursor on 'c'. The next call skips the space and gives "ab". Rows are not counted
    // backwards.
    long at = cursor - buffer;
    while (at > 0 && (isSeparator(buffer[at - 1]) || buffer[at - 1] == 0)) {
        at--;
    }
    long wordEnd = at;
    while (at > 0 && !isSeparator(buffer[at - 1]) && buffer[at - 1] != 0) {
        at--;
    }
    if (wordEnd == at) {
        cursor = buffer + at;
        return nullptr;
    }
    cursor = buffer + at;
    scanStatus = true;
    return takeWord(buffer + at, static_cast<int>(wordEnd - at));
}

bool StringInput::getScanWordStatus() const {
    // The last word of a text without a trailing separator leaves the cursor at end, so it is
    // followed by false here although it was returned.
    if (cursor == end) {
        return false;
    }
    return scanStatus;
}

void StringInput::storeWordsInOneBlock(int bytes) {
    free(wordBuffer);
    // A shared array has at least 1 byte; wordArrayFor grows it with realloc when a longer word
    // comes.
    if (bytes < 1) {
        bytes = 1;
    }
    wordBuffer = static_cast<char*>(malloc(static_cast<size_t>(bytes)));
    wordBufferSize = wordBuffer != nullptr ? bytes : 0;
    freshWordBuffer = false;
}

FileTools::Result StringInput::writeToFile(const String& path) {
    return writeToFile(path.getBuffer());
}

FileTools::Result StringInput::writeToFile(const char* path) {
    // Without text a single NUL byte is written.
    if (buffer == nullptr) {
        const char nothing = 0;
        return fileTools.writeFile(path, &nothing, 1);
    }
    return fileTools.writeFile(path, buffer, size);
}

void StringInput::swapNibbles() {
    for (int i = 0; i < size; i++) {
        unsigned char byte = static_cast<unsigned char>(buffer[i]);
        // Example: 0x41 becomes 0x14; bits shifted above 8 are dropped by the char cast, and
        // swapping twice restores the text.
        buffer[i] = static_cast<char>((byte << 4) | (byte >> 4));
    }
}

void StringInput::setQuoteMode(bool on) {
    quoteMode = on;
}
