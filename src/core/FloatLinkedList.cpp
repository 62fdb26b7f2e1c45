/*
 * Holds floats in heap-allocated FloatElement nodes linked both ways. Every insert and removal
 * keeps first, last and count in step, and the code tests count > 0 rather than the pointers.
 * Indexed access walks from first through elementAt, so each read or write at i costs O(i). Nodes
 * come from nothrow new, so a failed insert leaves the list unchanged.
 */
#include "core/FloatLinkedList.h"

#include <new>

#include "core/FloatArrayList.h"

FloatLinkedList::FloatLinkedList() : first(nullptr), last(nullptr), count(0) {
}

FloatLinkedList::~FloatLinkedList() {
    removeAllFloats();
}

void FloatLinkedList::addLast(float v) {
    // The new node's previous is the old last. On an empty list it has no neighbours and becomes
    // first as well.
    FloatElement* element = new (std::nothrow) FloatElement{v, nullptr, count > 0 ? last : nullptr};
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

void FloatLinkedList::addFirst(float v) {
    // The new node points forward to the old first. On an empty list it also becomes last.
    FloatElement* element = new (std::nothrow) FloatElement{v, count > 0 ? first : nullptr, nullptr};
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

FloatElement* FloatLinkedList::elementAt(int i) const {
    // The bounds check comes before the walk, so the walk never steps through a null next.
    if (i < 0 || i >= count) {
        return nullptr;
    }
    FloatElement* element = first;
    for (int step = 0; step < i; step++) {
        element = element->next;
    }
    return element;
}

// Unlike the int list, a negative index reads the first value.
float FloatLinkedList::getFloat(int i) const {
    if (i < 0 && count > 0) {
        return first->value;
    }
    FloatElement* element = elementAt(i);
    // An index at or past count has no element and reads as -1.0.
    return element != nullptr ? element->value : -1.0f;
}

void FloatLinkedList::setFloat(float v, int i) {
    FloatElement* element = elementAt(i);
    if (element != nullptr) {
        element->value = v;
    }
}

int FloatLinkedList::removeFloat(int i) {
    FloatElement* element = elementAt(i);
    if (element == nullptr) {
        return 0;
    }
    // A missing neighbour means the node sat at an end, so first or last moves past it. Removing
    // the only node sets both to null.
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

void FloatLinkedList::removeAllFloats() {
    // next is saved before each delete, because the node's links are gone afterwards.
    FloatElement* element = count > 0 ? first : nullptr;
    while (element != nullptr) {
        FloatElement* next = element->next;
        delete element;
        element = next;
    }
    first = nullptr;
    last = nullptr;
    count = 0;
}

FloatArrayList* FloatLinkedList::clone() const {
    FloatArrayList* copy = new FloatArrayList(count);
    FloatElement* element = first;
    // The loop is bounded by the copy's size, which is 0 when its allocation failed.
    for (int i = 0; i < copy->size && element != nullptr; i++) {
        copy->buffer[i] = element->value;
        element = element->next;
    }
    return copy;
}

int FloatLinkedList::getSize() const {
    return count;
}
