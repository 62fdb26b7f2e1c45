#pragma once

#include <new>

// One value of a ValueLinkedList; Self is the named element type (IntElement, ...).
template <class T, class Self> struct ValueElement {
    T value;
    Self* next;     // null at the end
    Self* previous; // null at the start
};

// ValueLinkedList<T, Element>: a doubly linked list of values, filled by
// appending while the final count is open. Index access walks from first (load
// time only). Writes outside 0 ... count-1 are ignored; what a read there gives
// is the named list's own rule (IntLinkedList, FloatLinkedList,
// StringLinkedList), so reads go through valueOr.
template <class T, class Element> class ValueLinkedList {
public:
    ValueLinkedList() : first(nullptr), last(nullptr), count(0) {}
    ~ValueLinkedList() { removeAll(); }

    void addLast(const T& v) { // appends; unchanged when out of memory
        Element* element = make(v);
        if (element == nullptr)
            return;
        element->previous = last;
        if (count > 0)
            last->next = element;
        else
            first = element;
        last = element;
        count++;
    }
    void addFirst(const T& v) { // prepends; unchanged when out of memory
        Element* element = make(v);
        if (element == nullptr)
            return;
        element->next = first;
        if (count > 0)
            first->previous = element;
        else
            last = element;
        first = element;
        count++;
    }
    int getSize() const { return count; }

    Element* first; // first element; null when empty
    Element* last;  // last element; null when empty
    int count;      // number of elements

protected:
    Element* elementAt(int i) const { // null outside the list
        if (i < 0 || i >= count)
            return nullptr;
        Element* element = first;
        for (int step = 0; step < i; step++)
            element = element->next;
        return element;
    }
    T valueOr(int i, const T& outside) const {
        const Element* element = elementAt(i);
        return element != nullptr ? element->value : outside;
    }
    void setValue(const T& v, int i) {
        Element* element = elementAt(i);
        if (element != nullptr)
            element->value = v;
    }
    bool removeAt(int i) { // false when there is no element at i
        Element* element = elementAt(i);
        if (element == nullptr)
            return false;
        if (element->previous != nullptr)
            element->previous->next = element->next;
        else
            first = element->next;
        if (element->next != nullptr)
            element->next->previous = element->previous;
        else
            last = element->previous;
        delete element;
        count--;
        return true;
    }
    void removeAll() {
        Element* element = first;
        while (element != nullptr) {
            Element* next = element->next;
            delete element;
            element = next;
        }
        first = nullptr;
        last = nullptr;
        count = 0;
    }
    template <class Array> Array* copyToArray() const { // the values in order as a new array
        Array* copy = new Array(count);
        Element* element = first;
        for (int i = 0; i < copy->size && element != nullptr; i++) {
            copy->buffer[i] = element->value;
            element = element->next;
        }
        return copy;
    }

private:
    ValueLinkedList(const ValueLinkedList&) = delete;
    ValueLinkedList& operator=(const ValueLinkedList&) = delete;

    static Element* make(const T& v) {
        Element* element = new (std::nothrow) Element();
        if (element == nullptr)
            return nullptr;
        element->value = v;
        element->next = nullptr;
        element->previous = nullptr;
        return element;
    }
};
