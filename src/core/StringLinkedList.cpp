/*
 * Holds copies of Strings in doubly linked elements, tracked by first, last and count. count
 * decides whether first and last are read at all, and each index access walks from first. Removal
 * relinks the neighbours or moves first and last. removeAllStrings, also run by the destructor,
 * deletes every text and element and zeroes the three fields.
 */
#include "core/StringLinkedList.h"

#include <new>


StringLinkedList::StringLinkedList() : count(0), first(nullptr), last(nullptr) {
}

StringLinkedList::~StringLinkedList() {
    removeAllStrings();
}

void StringLinkedList::addLast(const String& s) {
    // The third initializer links back to the old last. When the element cannot be allocated, the
    // list is left unchanged.
    StringElement* element = new (std::nothrow) StringElement{nullptr, nullptr, count > 0 ? last : nullptr};
    if (element == nullptr) {
        return;
    }
    element->text = new String(s);
    if (count > 0) {
        last->next = element;
    } else {
        first = element;
    }
    last = element;
    count++;
}

void StringLinkedList::addFirst(const String& s) {
    StringElement* element = new (std::nothrow) StringElement{nullptr, count > 0 ? first : nullptr, nullptr};
    if (element == nullptr) {
        return;
    }
    element->text = new String(s);
    if (count > 0) {
        first->previous = element;
    } else {
        last = element;
    }
    first = element;
    count++;
}

// Walks i steps from first, so reading every index in turn costs a quadratic number of steps.
StringElement* StringLinkedList::elementAt(int i) const {
    if (i < 0 || i >= count) {
        return nullptr;
    }
    StringElement* element = first;
    for (int step = 0; step < i; step++) {
        element = element->next;
    }
    return element;
}

String StringLinkedList::getString(int i) const {
    StringElement* element = elementAt(i);
    // Outside 0 ... count-1 the text "0" comes back, which a caller cannot tell from a stored "0".
    return element != nullptr ? *element->text : String("0");
}

void StringLinkedList::setString(const String& s, int i) {
    StringElement* element = elementAt(i);
    if (element != nullptr) {
        *element->text = s;
    }
}

// Returns 1 when an element was removed, 0 for an index outside the list.
int StringLinkedList::removeString(int i) {
    StringElement* element = elementAt(i);
    if (element == nullptr) {
        return 0;
    }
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
    delete element->text;
    delete element;
    count--;
    return 1;
}

void StringLinkedList::removeAllStrings() {
    StringElement* element = count > 0 ? first : nullptr;
    while (element != nullptr) {
        StringElement* next = element->next;
        delete element->text;
        delete element;
        element = next;
    }
    first = nullptr;
    last = nullptr;
    count = 0;
}

int StringLinkedList::getSize() const {
    return count;
}
