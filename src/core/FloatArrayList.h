#ifndef DEMOPLAY_CORE_FLOATARRAYLIST_H
#define DEMOPLAY_CORE_FLOATARRAYLIST_H

// FloatArrayList: a fixed-size array of 32-bit floats on the C heap, addressed
// by index. Reads outside 0 ... size-1 give 0.0, writes there are ignored. Hot
// loops may use buffer directly with indexes below size.
class FloatArrayList {
public:
    FloatArrayList();                        // no buffer, size 0
    explicit FloatArrayList(int n);          // n zeros; n <= 0 or no memory gives an empty array
    ~FloatArrayList();                       // frees buffer

    void clearBuffer(float v);               // every value = v
    float getFloat(int i) const;             // value at i; 0.0 outside the array
    void setFloat(float v, int i);           // value first, index second; ignored outside the array
    float getFloat() const;                  // value at internIndex
    void setFloat(float v);                  // store at internIndex
    void resetInternIndex();                 // internIndex = 0
    int getInternIndex() const;              // the cursor
    void internIndexForward();               // cursor + 1 while it stays below size
    void addLast(float v);                   // grows by one value; unchanged when out of memory
    void removeFloat(int i);                 // removes the value at i, shifting the rest down
    FloatArrayList* clone() const;           // new array with the same values; caller owns it
    float* getBuffer() const;                // the values; null when empty
    int getSize() const;                     // number of values

    float* buffer;                           // malloc'd values; null when empty
    int size;                                // number of values in buffer
    int internIndex;                         // cursor of the cursor accessors

private:
    FloatArrayList(const FloatArrayList&) = delete;
    FloatArrayList& operator=(const FloatArrayList&) = delete;
};

#endif
