#ifndef DEMOPLAY_CORE_INTLINKEDLIST_H
#define DEMOPLAY_CORE_INTLINKEDLIST_H

class IntArrayList;

// One value of an IntLinkedList.
struct IntElement {
    int value;
    IntElement* next;                        // null at the end
    IntElement* previous;                    // null at the start
};

// IntLinkedList: a doubly linked list of ints, filled by appending while the
// final count is open. Index access walks from first (load time only).
// Reads outside 0 ... count-1 give -1, writes there are ignored.
class IntLinkedList {
public:
    IntLinkedList();                         // empty
    ~IntLinkedList();                        // removeAllInts()

    void addLast(int v);                     // appends; unchanged when out of memory
    void addFirst(int v);                    // prepends; unchanged when out of memory
    int getInt(int i) const;                 // value at i; -1 outside the list
    void setInt(int v, int i);               // value first, index second; ignored outside the list
    int removeInt(int i);                    // 1 when the element at i was removed, else 0
    void removeAllInts();                    // empties the list
    IntArrayList* clone() const;             // the values in order as a new array; caller owns it
    int getSize() const;                     // count

    IntElement* first;                       // first element; null when empty
    IntElement* last;                        // last element; null when empty
    int count;                               // number of elements

private:
    IntLinkedList(const IntLinkedList&) = delete;
    IntLinkedList& operator=(const IntLinkedList&) = delete;
    IntElement* elementAt(int i) const;      // the element at i; null outside the list
};

#endif
