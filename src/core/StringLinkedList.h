#pragma once

#include "core/String.h"
#include "core/ValueLinkedList.h"

// One text of a StringLinkedList; the element owns its copy of the text.
struct StringElement : ValueElement<String, StringElement> {};

// StringLinkedList: a doubly linked list of owned texts. Reads outside
// 0 ... count-1 give the text "0", writes there are ignored.
class StringLinkedList : public ValueLinkedList<String, StringElement> {
public:
    String getString(int i) const { // copy of the text at i
        const StringElement* element = elementAt(i);
        return element != nullptr ? element->value : String("0");
    }
    void setString(const String& s, int i) { setValue(s, i); } // replaces the text at i
    bool removeString(int i) { return removeAt(i); }           // false when there is no element at i
    void removeAllStrings() { removeAll(); }                   // empties the list
};
