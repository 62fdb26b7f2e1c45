/*
 * Holds ints in heap-allocated IntElement nodes linked both ways. Each insert and removal updates
 * first, last and count together, and the code tests count > 0 rather than the pointers. Indexed
 * access walks from first through elementAt, so reaching index i costs O(i). Nodes come from
 * nothrow new, so a failed insert changes nothing.
 */
#include "core/IntLinkedList.h"

#include <new>

#include "core/IntArrayList.h"

IntLinkedList::IntLinkedList() : first(nullptr), last(nullptr), count(0) {
}

IntLinkedList::~IntLinkedList() {
    removeAllInts();
}

void IntLinkedList::addLast(int v) {
    // The new node links back to the old last. On an empty list it becomes first too.
    IntElement* element = new (std::nothrow) IntElement{v, nullptr, count > 0 ? last : nullptr};
    if (element == nullptr) {
        return;
    }
    if (count > 0) {
        last->next = element;
    } else {
        first = element;
    }
    last = element;
    count++;
}

void IntLinkedList::addFirst(int v) {
    // The new node links forward to the old first. On an empty list it becomes last too.
    IntElement* element = new (std::nothrow) IntElement{v, count > 0 ? first : nullptr, nullptr};
    if (element == nullptr) {
        return;
    }
    if (count > 0) {
        first->previous = element;
    } else {
        last = element;
    }
    first = element;
    count++;
}

IntElement* IntLinkedList::elementAt(int i) const {
    // Checking the range first means the walk below never meets a null next.
    if (i < 0 || i >= count) {
        return nullptr;
    }
    IntElement* element = first;
    for (int step = 0; step < i; step++) {
        element = element->next;
    }
    return element;
}

int IntLinkedList::getInt(int i) const {
    IntElement* element = elementAt(i);
    // Any index outside 0 ... count-1, negative ones included, reads as -1.
    return element != nullptr ? element->value : -1;
}

void IntLinkedList::setInt(int v, int i) {
    IntElement* element = elementAt(i);
    if (element != nullptr) {
        element->value = v;
    }
}

int IntLinkedList::removeInt(int i) {
    IntElement* element = elementAt(i);
    if (element == nullptr) {
        return 0;
    }
    // A node with no previous or no next is first or last, so that end pointer moves instead.
    // Removing the only node empties both.
    if (element->previous != nullptr) {
        element->previous->next = element->next;
    } else {
        first = element->next;
    }
    if (element->next != nullptr) {
        element->next->previous = element->previous;
    } else {
        last = element->previous;
    }
    delete element;
    count--;
    return 1;
}

void IntLinkedList::removeAllInts() {
    // The next pointer is taken before each delete.
    IntElement* element = count > 0 ? first : nullptr;
    while (element != nullptr) {
        IntElement* next = element->next;
        delete element;
        element = next;
    }
    first = nullptr;
    last = nullptr;
    count = 0;
}

IntArrayList* IntLinkedList::clone() const {
    IntArrayList* copy = new IntArrayList(count);
    IntElement* element = first;
    // The loop is bounded by the copy's size, which is 0 if its allocation failed.
    for (int i = 0; i < copy->size && element != nullptr; i++) {
        copy->buffer[i] = element->value;
        element = element->next;
    }
    return copy;
}

int IntLinkedList::getSize() const {
    return count;
}
