#pragma once

// The object list templates declared, for headers that only name them (as <iosfwd> does for streams).
template <class T> class ObjectLinkedList;
template <class T> class ObjectArrayList;
