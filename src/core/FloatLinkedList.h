#ifndef DEMOPLAY_CORE_FLOATLINKEDLIST_H
#define DEMOPLAY_CORE_FLOATLINKEDLIST_H

class FloatArrayList;

// One value of a FloatLinkedList.
struct FloatElement {
    float value;
    FloatElement* next;                      // null at the end
    FloatElement* previous;                  // null at the start
};

// FloatLinkedList: a doubly linked list of floats, filled by appending while
// the final count is open. Index access walks from first (load time only).
// A read at or past count gives -1.0; a negative index reads the first value.
class FloatLinkedList {
public:
    FloatLinkedList();                       // empty
    ~FloatLinkedList();                      // removeAllFloats()

    void addLast(float v);                   // appends; unchanged when out of memory
    void addFirst(float v);                  // prepends; unchanged when out of memory
    float getFloat(int i) const;             // value at i; -1.0 at or past count; first value for i < 0
    void setFloat(float v, int i);           // value first, index second; ignored outside the list
    int removeFloat(int i);                  // 1 when the element at i was removed, else 0
    void removeAllFloats();                  // empties the list
    FloatArrayList* clone() const;           // the values in order as a new array; caller owns it
    int getSize() const;                     // count

    FloatElement* first;                     // first element; null when empty
    FloatElement* last;                      // last element; null when empty
    int count;                               // number of elements

private:
    FloatLinkedList(const FloatLinkedList&) = delete;
    FloatLinkedList& operator=(const FloatLinkedList&) = delete;
    FloatElement* elementAt(int i) const;    // the element at i; null outside the list
};

#endif
