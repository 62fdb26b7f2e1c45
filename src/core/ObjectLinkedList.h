#pragma once

#include <string>
#include <unordered_map>

#include "core/String.h"

// One named object of an ObjectLinkedList; the list owns name and object.
template <class T> struct ObjectLinkedListElement {
    String* name;
    T* object;
    ObjectLinkedListElement* next;     // null at the end
    ObjectLinkedListElement* previous; // null at the start
};

// ObjectLinkedList<T>: an owning registry of named objects, searched by exact
// name (first match). Destroying the list destroys every object in it.
// Reads outside 0 ... count-1 and unknown names give null.
// A registry may hold one entry per line of a scene file: once it is longer
// than a few entries, a name search goes through a hash of the names (built at
// the first search, kept up to date by addLast) instead of along the list.
template <class T> class ObjectLinkedList {
public:
    ObjectLinkedList();  // empty
    ~ObjectLinkedList(); // deletes every object, name and element

    T* addLast(T* object, const String& name); // appends object under a copy of name; returns object
    T* addLast(T* object);                     // the same, named with the decimal index ("0", "1", ...)
    T* getObject(const String& name) const;    // first object with exactly that name; null when none
    T* getObject(int i) const;                 // object at i; null outside the list
    String* getName(int i) const;              // name at i; null outside the list
    int getSize() const;                       // count
    void removeAll();                          // deletes every object, name and element; empty afterwards

    ObjectLinkedListElement<T>* first; // first element; null when empty
    ObjectLinkedListElement<T>* last;  // last element; null when empty
    int count;                         // number of elements

private:
    ObjectLinkedList(const ObjectLinkedList&) = delete;
    ObjectLinkedList& operator=(const ObjectLinkedList&) = delete;
    ObjectLinkedListElement<T>* elementAt(int i) const; // element at i; null outside the list
    static std::string nameKey(const String& name);     // "no text" and "" stay different names

    static const int kIndexedFrom = 16; // shorter lists are searched along the list
    mutable std::unordered_map<std::string, ObjectLinkedListElement<T>*>* nameIndex; // first element per name
};

template <class T>
ObjectLinkedList<T>::ObjectLinkedList() : first(nullptr), last(nullptr), count(0), nameIndex(nullptr) {}

template <class T> ObjectLinkedList<T>::~ObjectLinkedList() {
    removeAll();
}

template <class T> std::string ObjectLinkedList<T>::nameKey(const String& name) {
    const char* text = name.getBuffer();
    if (text == nullptr)
        return std::string("-");
    return "=" + std::string(text, name.getLength() > 0 ? static_cast<size_t>(name.getLength()) : 0);
}

template <class T> T* ObjectLinkedList<T>::addLast(T* object, const String& name) {
    ObjectLinkedListElement<T>* element = new ObjectLinkedListElement<T>;
    element->name = new String(name);
    element->object = object;
    element->next = nullptr;
    element->previous = count > 0 ? last : nullptr;
    if (count > 0) {
        last->next = element;
    } else {
        first = element;
    }
    last = element;
    count++;
    if (nameIndex != nullptr)
        nameIndex->emplace(nameKey(name), element); // an earlier equal name stays
    return object;
}

template <class T> T* ObjectLinkedList<T>::addLast(T* object) {
    return addLast(object, String(count));
}

template <class T> ObjectLinkedListElement<T>* ObjectLinkedList<T>::elementAt(int i) const {
    if (i < 0 || i >= count) {
        return nullptr;
    }
    ObjectLinkedListElement<T>* element = first;
    for (int step = 0; step < i; step++) {
        element = element->next;
    }
    return element;
}

template <class T> T* ObjectLinkedList<T>::getObject(const String& name) const {
    if (nameIndex == nullptr && count >= kIndexedFrom) {
        nameIndex = new std::unordered_map<std::string, ObjectLinkedListElement<T>*>();
        nameIndex->reserve(static_cast<size_t>(count));
        ObjectLinkedListElement<T>* element = first;
        for (int i = 0; i < count && element != nullptr; i++, element = element->next)
            nameIndex->emplace(nameKey(*element->name), element);
    }
    if (nameIndex != nullptr) {
        const auto found = nameIndex->find(nameKey(name));
        return found != nameIndex->end() ? found->second->object : nullptr;
    }
    ObjectLinkedListElement<T>* element = first;
    for (int i = 0; i < count && element != nullptr; i++) {
        if (*element->name == name) {
            return element->object;
        }
        element = element->next;
    }
    return nullptr;
}

template <class T> T* ObjectLinkedList<T>::getObject(int i) const {
    ObjectLinkedListElement<T>* element = elementAt(i);
    return element != nullptr ? element->object : nullptr;
}

template <class T> String* ObjectLinkedList<T>::getName(int i) const {
    ObjectLinkedListElement<T>* element = elementAt(i);
    return element != nullptr ? element->name : nullptr;
}

template <class T> int ObjectLinkedList<T>::getSize() const {
    return count;
}

template <class T> void ObjectLinkedList<T>::removeAll() {
    delete nameIndex;
    nameIndex = nullptr;
    ObjectLinkedListElement<T>* element = count > 0 ? first : nullptr;
    while (element != nullptr) {
        ObjectLinkedListElement<T>* next = element->next;
        delete element->object;
        delete element->name;
        delete element;
        element = next;
    }
    first = nullptr;
    last = nullptr;
    count = 0;
}
