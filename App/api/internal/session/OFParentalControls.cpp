/*
 * Maps the JSON key "enabled" to the flag in both directions and prints the flag as text.
 */
#include "OFParentalControls.h"

#include <cstdio>

#include "Foundation/NSMutableDictionary.h"
#include "OFJsonBoolValue.h"
#include "OFJsonCoder.h"

NS_IMPLEMENT_CLASS(OFParentalControls, NSObject, cls.method("setEnabled:", &OFParentalControls::setEnabled);)

void OFParentalControls::registerJsonValueTypesForDecoding(NSMutableDictionary* map) {
    map->setObject(OFJsonBoolValue::valueWithSelector(sel("setEnabled:")), "enabled");
}

void OFParentalControls::encodeWithJsonCoder(OFJsonCoder* coder) const { coder->encodeBool(enabled_, "enabled"); }

std::string OFParentalControls::description() const {
    char text[80];
    // The address is cut to its low 32 bits, so the text is at most 46 characters and fits the
    // buffer of 80.
    std::snprintf(text, sizeof text, "<OFParentalControls: 0x%x, enabled: %s>",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)), enabled_ ? "YES" : "NO");
    return text;
}
