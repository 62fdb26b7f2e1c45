/*
 * Keeps a fixed number of heap Strings behind a malloc'd pointer array. size is the bound every
 * accessor checks, and the cursor methods move internIndex within 0 ... size-1 without touching
 * the texts.
 */
#include "core/StringArrayList.h"

#include <cstdlib>

StringArrayList::StringArrayList() : buffer(nullptr), size(0), internIndex(0) {
}

StringArrayList::StringArrayList(int n) : buffer(nullptr), size(0), internIndex(0) {
    if (n <= 0) {
        return;
    }
    buffer = static_cast<String**>(malloc(static_cast<size_t>(n) * sizeof(String*)));
    if (buffer == nullptr) {
        return;
    }
    for (int i = 0; i < n; i++) {
        buffer[i] = new String();
    }
    // size is set only once every slot holds a String, so after a failed malloc the destructor
    // frees nothing but a null array.
    size = n;
}

StringArrayList::~StringArrayList() {
    for (int i = 0; i < size; i++) {
        delete buffer[i];
    }
    free(buffer);
}

String* StringArrayList::getString(int i) const {
    if (buffer == nullptr || i < 0 || i >= size) {
        return nullptr;
    }
    return buffer[i];
}

void StringArrayList::setString(const String& s, int i) {
    if (buffer != nullptr && i >= 0 && i < size) {
        *buffer[i] = s;
    }
}

void StringArrayList::resetInternIndex() {
    internIndex = 0;
}

int StringArrayList::getInternIndex() const {
    return internIndex;
}

void StringArrayList::internIndexForward() {
    if (internIndex + 1 < size) {
        internIndex++;
    }
}

int StringArrayList::getSize() const {
    return size;
}
