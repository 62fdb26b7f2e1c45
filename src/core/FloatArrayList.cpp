/*
 * Keeps floats in one calloc'd buffer of size elements, plus a cursor, internIndex, for sequential
 * reads and writes. Bounds checks turn every out-of-range read into 0.0 and every out-of-range
 * write into a no-op. addLast grows the list by copying the whole buffer into a new one through
 * BinaryTools, so each append costs O(size).
 */
#include "core/FloatArrayList.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/BinaryTools.h"

FloatArrayList::FloatArrayList() : buffer(nullptr), size(0), internIndex(0) {
}

// Mended: a count read from a file could be negative or too large; such a
// count now gives an empty array instead of a negative size.
FloatArrayList::FloatArrayList(int n) : buffer(nullptr), size(0), internIndex(0) {
    if (n > 0) {
        buffer = static_cast<float*>(calloc(static_cast<size_t>(n), sizeof(float)));
        // If calloc fails, the list stays empty rather than having size n with a null buffer.
        size = buffer != nullptr ? n : 0;
    }
}

FloatArrayList::~FloatArrayList() {
    free(buffer);
}

void FloatArrayList::clearBuffer(float v) {
    for (int i = 0; i < size; i++) {
        buffer[i] = v;
    }
}

float FloatArrayList::getFloat(int i) const {
    if (buffer == nullptr || i < 0 || i >= size) {
        return 0.0f;
    }
    return buffer[i];
}

void FloatArrayList::setFloat(float v, int i) {
    if (buffer != nullptr && i >= 0 && i < size) {
        buffer[i] = v;
    }
}

float FloatArrayList::getFloat() const {
    return getFloat(internIndex);
}

void FloatArrayList::setFloat(float v) {
    setFloat(v, internIndex);
}

void FloatArrayList::resetInternIndex() {
    internIndex = 0;
}

int FloatArrayList::getInternIndex() const {
    return internIndex;
}

void FloatArrayList::internIndexForward() {
    // The cursor stops at the last element, and on an empty list it stays at 0.
    if (internIndex + 1 < size) {
        internIndex++;
    }
}

void FloatArrayList::addLast(float v) {
    // This guard keeps size++ from overflowing.
    if (size == INT_MAX) {
        return;
    }
    float* grown = BinaryTools::addFloatValueToArray(buffer, size, v);
    if (grown == nullptr) {
        return;
    }
    // The old buffer is freed only after the grown copy exists, so a failed growth leaves the list
    // unchanged.
    free(buffer);
    buffer = grown;
    size++;
}

void FloatArrayList::removeFloat(int i) {
    if (buffer == nullptr || i < 0 || i >= size) {
        return;
    }
    // Moves the tail one slot left, which moves zero bytes when i is the last index. The buffer is
    // not shrunk, and its last slot keeps a stale value.
    memmove(buffer + i, buffer + i + 1, static_cast<size_t>(size - i - 1) * sizeof(float));
    size--;
}

FloatArrayList* FloatArrayList::clone() const {
    FloatArrayList* copy = new FloatArrayList(size);
    // A copy whose allocation failed has size 0, so the memcpy is skipped and the clone comes back
    // empty.
    if (copy->size == size && size > 0) {
        memcpy(copy->buffer, buffer, static_cast<size_t>(size) * sizeof(float));
    }
    return copy;
}

float* FloatArrayList::getBuffer() const {
    return buffer;
}

int FloatArrayList::getSize() const {
    return size;
}
