#pragma once

#include <cstdlib>

#include "core/String.h"

// One named object of an ObjectArrayList; the list owns name and object.
template <class T> struct ObjectArrayListElement {
    String* name;
    T* object;
};

// ObjectArrayList<T>: an owning, indexed collection of named objects. A slot
// may be empty (null). Callers iterate with internIndex from 0 below size,
// skipping empty slots. Reads outside 0 ... size-1 give null.
template <class T> class ObjectArrayList {
public:
    ObjectArrayList();               // no slots
    explicit ObjectArrayList(int n); // n empty slots; n <= 0 or no memory gives no slots
    ~ObjectArrayList();              // deletes every object, name and element

    bool setObject(T* object, int i);                   // puts object in slot i (named "i"), deleting a different
                                                        // old object; false (object stays the caller's) outside
    T* addLast(T* object, const String& name);          // one more slot holding object; null (caller keeps it)
                                                        // when out of memory
    T* addLast(T* object);                              // the same, named with the new slot's index
    T* getObject(int i) const;                          // object in slot i; null when empty or outside
    String* getName(int i) const;                       // name of slot i; null when empty or outside
    int getObjectIndexByName(const String& name) const; // position among occupied slots; -1 when none
    int getSize() const;                                // number of slots
    void removeAll();                                   // deletes every object, name and element; no slots afterwards

    ObjectArrayListElement<T>** elements; // malloc'd slots, null slot = empty; null when no slots
    int size;                             // number of slots
    int capacity;                         // slots allocated: addLast doubles it when full
    String* scratchName;                  // working text for generated names
    int internIndex;                      // cursor of callers that iterate

private:
    ObjectArrayList(const ObjectArrayList&) = delete;
    ObjectArrayList& operator=(const ObjectArrayList&) = delete;
};

template <class T>
ObjectArrayList<T>::ObjectArrayList()
    : elements(nullptr), size(0), capacity(0), scratchName(new String()), internIndex(0) {}

template <class T>
ObjectArrayList<T>::ObjectArrayList(int n)
    : elements(nullptr), size(0), capacity(0), scratchName(new String()), internIndex(0) {
    if (n > 0) {
        elements = static_cast<ObjectArrayListElement<T>**>(calloc(static_cast<size_t>(n), sizeof(*elements)));
        size = elements != nullptr ? n : 0;
        capacity = size;
    }
}

template <class T> ObjectArrayList<T>::~ObjectArrayList() {
    removeAll();
    delete scratchName;
}

template <class T> bool ObjectArrayList<T>::setObject(T* object, int i) {
    if (i < 0 || i >= size) {
        return false;
    }
    ObjectArrayListElement<T>* element = elements[i];
    if (element == nullptr) {
        element = new ObjectArrayListElement<T>;
        element->name = new String(i);
        element->object = object;
        elements[i] = element;
        return true;
    }
    // Mended: putting the object that is already in the slot back used to
    // delete it and leave the slot pointing at freed memory.
    if (element->object != object) {
        delete element->object;
    }
    element->object = object;
    *element->name = String(i);
    return true;
}

template <class T> T* ObjectArrayList<T>::addLast(T* object, const String& name) {
    // Grown geometrically: a node may get hundreds of thousands of instances, one
    // scene line each, and a copy of the slots per line made loading quadratic.
    if (size == capacity) {
        int more = capacity < 4 ? 4 : capacity;
        if (more > 0x3fffffff - capacity)
            more = 0x3fffffff - capacity;
        if (more <= 0)
            return nullptr;
        size_t bytes = (static_cast<size_t>(capacity) + static_cast<size_t>(more)) * sizeof(*elements);
        ObjectArrayListElement<T>** grown = static_cast<ObjectArrayListElement<T>**>(realloc(elements, bytes));
        if (grown == nullptr) {
            return nullptr;
        }
        elements = grown;
        capacity += more;
    }
    ObjectArrayListElement<T>* element = new ObjectArrayListElement<T>;
    element->name = new String(name);
    element->object = object;
    elements[size] = element;
    size++;
    return object;
}

template <class T> T* ObjectArrayList<T>::addLast(T* object) {
    *scratchName = String(size);
    return addLast(object, *scratchName);
}

template <class T> T* ObjectArrayList<T>::getObject(int i) const {
    if (i < 0 || i >= size || elements[i] == nullptr) {
        return nullptr;
    }
    return elements[i]->object;
}

template <class T> String* ObjectArrayList<T>::getName(int i) const {
    if (i < 0 || i >= size || elements[i] == nullptr) {
        return nullptr;
    }
    return elements[i]->name;
}

template <class T> int ObjectArrayList<T>::getObjectIndexByName(const String& name) const {
    int occupied = 0;
    for (int i = 0; i < size; i++) {
        if (elements[i] == nullptr) {
            continue;
        }
        if (*elements[i]->name == name) {
            return occupied;
        }
        occupied++;
    }
    return -1;
}

template <class T> int ObjectArrayList<T>::getSize() const {
    return size;
}

template <class T> void ObjectArrayList<T>::removeAll() {
    for (int i = 0; i < size; i++) {
        ObjectArrayListElement<T>* element = elements[i];
        if (element != nullptr) {
            delete element->object;
            delete element->name;
            delete element;
        }
    }
    free(elements);
    elements = nullptr;
    size = 0;
    capacity = 0;
    internIndex = 0;
}
