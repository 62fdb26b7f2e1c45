#ifndef DEMOPLAY_CORE_INTARRAYLIST_H
#define DEMOPLAY_CORE_INTARRAYLIST_H

// IntArrayList: a fixed-size array of 32-bit ints on the C heap, addressed by
// index. Reads outside 0 ... size-1 give 0, writes there are ignored. Hot
// loops may use buffer directly with indexes below size.
class IntArrayList {
public:
    IntArrayList();                          // no buffer, size 0
    explicit IntArrayList(int n);            // n zeros; n <= 0 or no memory gives an empty array
    ~IntArrayList();                         // frees buffer

    void clearBuffer(int v);                 // every value = v
    int getInt(int i) const;                 // value at i; 0 outside the array
    void setInt(int v, int i);               // value first, index second; ignored outside the array
    int getInt() const;                      // value at internIndex
    void setInt(int v);                      // store at internIndex
    void resetInternIndex();                 // internIndex = 0
    int getInternIndex() const;              // the cursor
    void internIndexForward();               // cursor + 1 while it stays below size
    void addLast(int v);                     // grows by one value; unchanged when out of memory
    void removeInt(int i);                   // removes the value at i, shifting the rest down
    IntArrayList* clone() const;             // new array with the same values; caller owns it
    int* getBuffer() const;                  // the values; null when empty
    int getSize() const;                     // number of values

    int* buffer;                             // malloc'd values; null when empty
    int size;                                // number of values in buffer
    int internIndex;                         // cursor of the cursor accessors

private:
    IntArrayList(const IntArrayList&) = delete;
    IntArrayList& operator=(const IntArrayList&) = delete;
};

#endif
