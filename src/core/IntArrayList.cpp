/*
 * Keeps ints in one calloc'd buffer of size elements, plus a cursor, internIndex, for sequential
 * access. Bounds checks make every out-of-range read 0 and every out-of-range write a no-op. Each
 * addLast copies the whole buffer into a new one through BinaryTools, so an append costs O(size).
 */
#include "core/IntArrayList.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/BinaryTools.h"

IntArrayList::IntArrayList() : buffer(nullptr), size(0), internIndex(0) {
}

// Mended: a count read from a file could be negative or too large; such a
// count now gives an empty array instead of a negative size.
IntArrayList::IntArrayList(int n) : buffer(nullptr), size(0), internIndex(0) {
    if (n > 0) {
        buffer = static_cast<int*>(calloc(static_cast<size_t>(n), sizeof(int)));
        // A failed calloc leaves an empty list instead of size n over a null buffer.
        size = buffer != nullptr ? n : 0;
    }
}

IntArrayList::~IntArrayList() {
    free(buffer);
}

void IntArrayList::clearBuffer(int v) {
    for (int i = 0; i < size; i++) {
        buffer[i] = v;
    }
}

int IntArrayList::getInt(int i) const {
    if (buffer == nullptr || i < 0 || i >= size) {
        return 0;
    }
    return buffer[i];
}

void IntArrayList::setInt(int v, int i) {
    if (buffer != nullptr && i >= 0 && i < size) {
        buffer[i] = v;
    }
}

int IntArrayList::getInt() const {
    return getInt(internIndex);
}

void IntArrayList::setInt(int v) {
    setInt(v, internIndex);
}

void IntArrayList::resetInternIndex() {
    internIndex = 0;
}

int IntArrayList::getInternIndex() const {
    return internIndex;
}

void IntArrayList::internIndexForward() {
    // The cursor never moves past size-1, and it stays at 0 on an empty list.
    if (internIndex + 1 < size) {
        internIndex++;
    }
}

void IntArrayList::addLast(int v) {
    // This stops size++ from overflowing.
    if (size == INT_MAX) {
        return;
    }
    int* grown = BinaryTools::addIntValueToArray(buffer, size, v);
    if (grown == nullptr) {
        return;
    }
    // The old buffer is freed only once the grown copy exists, so an allocation failure leaves the
    // list as it was.
    free(buffer);
    buffer = grown;
    size++;
}

void IntArrayList::removeInt(int i) {
    if (buffer == nullptr || i < 0 || i >= size) {
        return;
    }
    // Moves the values after i one slot left, which moves nothing when i is the last index. The
    // buffer keeps its length, and its last slot holds a stale value.
    memmove(buffer + i, buffer + i + 1, static_cast<size_t>(size - i - 1) * sizeof(int));
    size--;
}

IntArrayList* IntArrayList::clone() const {
    IntArrayList* copy = new IntArrayList(size);
    // When the copy's allocation failed its size is 0, so the memcpy is skipped and the clone is
    // empty.
    if (copy->size == size && size > 0) {
        memcpy(copy->buffer, buffer, static_cast<size_t>(size) * sizeof(int));
    }
    return copy;
}

int* IntArrayList::getBuffer() const {
    return buffer;
}

int IntArrayList::getSize() const {
    return size;
}
