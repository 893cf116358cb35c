#pragma once
// Reading a dictionary value only when it has the expected class.
#include <string>

#include "Foundation/NSDictionary.h"

// The value for the key when it is of class T (or a subclass), else nullptr.
template <class T>
T* OFDictionaryObjectForKeyIfKindOfClass(NSDictionary* dictionary, const std::string& key) {
    return dictionary ? NSCast<T>(dictionary->objectForKey(key)) : nullptr;
}
