#ifndef DEMOPLAY_CORE_STRINGLINKEDLIST_H
#define DEMOPLAY_CORE_STRINGLINKEDLIST_H

#include "core/String.h"

// One text of a StringLinkedList; the element owns its copy of the text.
struct StringElement {
    String* text;
    StringElement* next;                     // null at the end
    StringElement* previous;                 // null at the start
};

// StringLinkedList: a doubly linked list of owned texts. Index access walks
// from first. Reads outside 0 ... count-1 give the text "0".
class StringLinkedList {
public:
    StringLinkedList();                      // empty
    ~StringLinkedList();                     // removeAllStrings()

    void addLast(const String& s);           // appends a copy; unchanged when out of memory
    void addFirst(const String& s);          // prepends a copy; unchanged when out of memory
    String getString(int i) const;           // copy of the text at i; "0" outside the list
    void setString(const String& s, int i);  // replaces the text at i; ignored outside the list
    int removeString(int i);                 // 1 when the element at i was removed, else 0
    void removeAllStrings();                 // empties the list
    int getSize() const;                     // count

    int count;                               // number of elements
    StringElement* first;                    // first element; null when empty
    StringElement* last;                     // last element; null when empty

private:
    StringLinkedList(const StringLinkedList&) = delete;
    StringLinkedList& operator=(const StringLinkedList&) = delete;
    StringElement* elementAt(int i) const;   // the element at i; null outside the list
};

#endif
