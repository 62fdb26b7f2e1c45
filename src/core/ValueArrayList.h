#pragma once

#include <climits>
#include <cstdlib>
#include <cstring>

// ValueArrayList<T>: a fixed-size array of plain values (int, float) on the C
// heap, addressed by index, with a cursor. Writes outside 0 ... size-1 are
// ignored; what a read there gives is the named list's own rule (IntArrayList,
// FloatArrayList), so reads go through valueOr. Hot loops may use buffer
// directly with indexes below size.
template <class T> class ValueArrayList {
public:
    ValueArrayList() : buffer(nullptr), size(0), internIndex(0) {}
    // Mended: a count read from a file could be negative or too large; such a
    // count gives an empty array instead of a negative size.
    explicit ValueArrayList(int n) : buffer(nullptr), size(0), internIndex(0) {
        if (n > 0) {
            buffer = static_cast<T*>(calloc(static_cast<size_t>(n), sizeof(T)));
            size = buffer != nullptr ? n : 0;
        }
    }
    ~ValueArrayList() { free(buffer); }

    void clearBuffer(T v) { // every value = v
        for (int i = 0; i < size; i++)
            buffer[i] = v;
    }
    void resetInternIndex() { internIndex = 0; }
    int getInternIndex() const { return internIndex; }
    void internIndexForward() { // cursor + 1 while it stays below size
        if (internIndex + 1 < size)
            internIndex++;
    }
    void addLast(T v) { // grows by one value; unchanged without memory
        if (size == INT_MAX)
            return;
        T* grown = static_cast<T*>(realloc(buffer, (static_cast<size_t>(size) + 1) * sizeof(T)));
        if (grown == nullptr)
            return;
        buffer = grown;
        buffer[size++] = v;
    }
    T* getBuffer() const { return buffer; } // null when empty
    int getSize() const { return size; }

    T* buffer;       // malloc'd values; null when empty
    int size;        // number of values in buffer
    int internIndex; // cursor of the cursor accessors

protected:
    T valueOr(int i, T outside) const { return buffer != nullptr && i >= 0 && i < size ? buffer[i] : outside; }
    void setValue(T v, int i) {
        if (buffer != nullptr && i >= 0 && i < size)
            buffer[i] = v;
    }
    void removeAt(int i) { // shifts the rest down
        if (buffer == nullptr || i < 0 || i >= size)
            return;
        memmove(buffer + i, buffer + i + 1, static_cast<size_t>(size - i - 1) * sizeof(T));
        size--;
    }
    template <class Copy> Copy* copy() const { // new array with the same values
        Copy* made = new Copy(size);
        if (made->size == size && size > 0)
            memcpy(made->buffer, buffer, static_cast<size_t>(size) * sizeof(T));
        return made;
    }

private:
    ValueArrayList(const ValueArrayList&) = delete;
    ValueArrayList& operator=(const ValueArrayList&) = delete;
};
