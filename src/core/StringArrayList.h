#ifndef DEMOPLAY_CORE_STRINGARRAYLIST_H
#define DEMOPLAY_CORE_STRINGARRAYLIST_H

#include "core/String.h"

// StringArrayList: a fixed-size array of owned Strings, addressed by index.
// Reads outside 0 ... size-1 give null, writes there are ignored.
class StringArrayList {
public:
    StringArrayList();                       // no slots
    explicit StringArrayList(int n);         // n empty Strings; n <= 0 or no memory gives no slots
    ~StringArrayList();                      // deletes every String and the pointer array

    String* getString(int i) const;          // String at i; null outside the array
    void setString(const String& s, int i);  // copies s into slot i; ignored outside the array
    void resetInternIndex();                 // internIndex = 0
    int getInternIndex() const;              // the cursor
    void internIndexForward();               // cursor + 1 while it stays below size
    int getSize() const;                     // number of slots

    String** buffer;                         // malloc'd pointer array; null when empty
    int size;                                // number of slots
    int internIndex;                         // cursor

private:
    StringArrayList(const StringArrayList&) = delete;
    StringArrayList& operator=(const StringArrayList&) = delete;
};

#endif
