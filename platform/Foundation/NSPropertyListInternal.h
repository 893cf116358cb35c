#pragma once
// The parts of NSPropertyListSerialization: the two readers and the checks of
// text and dates that reader and writer share. Not for use elsewhere.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

namespace ns_plist {

// Both answer nullptr with `error` set on failure. The XML reader builds the
// requested mutability directly; the binary reader always answers immutable
// containers, which may be shared within the graph.
Ref<NSObject> readXML(const uint8_t* bytes, std::size_t length, bool mutableContainers, std::string& error);
Ref<NSObject> readBinary(const uint8_t* bytes, std::size_t length, std::string& error);

// Whether XML 1.0 can carry the text: valid UTF-8 of allowed characters.
bool isXMLText(std::string_view text);

// The range of dates that the XML form can hold: 0001-01-01T00:00:00Z up to
// the end of 9999-12-31, in seconds since the reference date.
double minimumDate();
double dateLimit();  // exclusive

}  // namespace ns_plist
