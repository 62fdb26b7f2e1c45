#pragma once

#include "core/FileTools.h"
#include "core/String.h"

class StringInput;

// Properties: a settings file of whitespace-separated key/value word pairs
// (words 1, 3, 5 ... are keys). Lookups rescan the text and find the first
// pair with the key; returned texts live until the next lookup.
class Properties {
public:
    Properties();  // no text, count 0
    ~Properties(); // frees the scanner and the scratch texts

    FileTools::Result readFile(const String& path); // loads and counts the pairs (DONE = read)
    char* getData(const String& key);    // value of the first pair with key (null without one); null when none
    int size() const;                    // number of complete pairs
    char* getKey(int n);                 // key of the n-th pair; null outside
    char* getData(int n);                // value of the n-th pair; null outside
    int getDataIndex(const String& key); // n of the first complete pair with key (as getKey(n)); -1 when none

private:
    Properties(const Properties&) = delete;
    Properties& operator=(const Properties&) = delete;

    bool scanPair(); // next key and value into the scratch texts; false at the end

    StringInput* scanner; // the file's text
    int count;            // complete pairs found by readFile
    String* currentKey;   // key word last scanned
    String* currentValue; // value word last scanned
};
