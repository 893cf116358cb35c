/*
 * Decodes a device record from JSON, encodes it back and compares it. The class table ties
 * selector names to the setters, the decoding map ties JSON keys to those selectors, and both
 * setters cast what they are handed, so a value of the wrong type ends up as null. Registration
 * with the coder runs while the program loads, so no set-up call is needed before decoding.
 */
#include "OFDevice.h"

#include <cstdio>
#include <mutex>

#include "Foundation/NSMutableDictionary.h"
#include "OFJsonCoder.h"
#include "OFJsonObjectValue.h"

NS_IMPLEMENT_CLASS(OFDevice, NSObject,
    cls.method("setUsers:", &OFDevice::setUsers);
    cls.method("setParentalControls:", &OFDevice::setParentalControls);
)

namespace {
[[maybe_unused]] const bool deviceRegisteredAtLoad = [] {
    OFDevice::registerForJsonCoding();
    return true;
}();
}  // namespace

void OFDevice::registerForJsonCoding() {
    // The load-time call and any later one share this flag, so the classes are registered a single
    // time.
    static std::once_flag once;
    std::call_once(once, [] {
        OFJsonCoder::registerCodingClass<OFParentalControls>();
        OFJsonCoder::registerCodingClass<OFDevice>();
    });
}

void OFDevice::setUsers(NSObject* users) { users_ = NSCast<NSArray>(users); }

void OFDevice::setParentalControls(NSObject* controls) { parentalControls_ = NSCast<OFParentalControls>(controls); }

void OFDevice::registerJsonValueTypesForDecoding(NSMutableDictionary* map) {
    map->setObject(OFJsonObjectValue::valueWithKnownClass("parental_control", sel("setParentalControls:")),
                   "parental_control");
    map->setObject(OFJsonObjectValue::valueWithSelector(sel("setUsers:")), "users");
}

void OFDevice::encodeWithJsonCoder(OFJsonCoder* coder) const {
    coder->encodeObject(parentalControls_, "parental_control");
    coder->encodeObject(users_, "users");
}

// Missing parental controls count as disabled, so a device without them can equal one whose
// controls are off. Users are stricter: a missing list equals only another missing one, not an
// empty array.
bool OFDevice::isEqual(const NSObject* other) const {
    auto* d = NSCast<OFDevice>(other);
    if (!d) return false;
    if (d == this) return true;
    bool sameControls = (parentalControls_ ? parentalControls_->enabled() : false) ==
                        (d->parentalControls_ ? d->parentalControls_->enabled() : false);
    bool sameUsers = (!users_ && !d->users_) || (users_ && d->users_ && users_->isEqual(d->users_));
    return sameControls && sameUsers;
}

std::string OFDevice::description() const {
    char address[24];
    std::snprintf(address, sizeof address, "0x%x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    return std::string("<OFDevice: ") + address + ", Users: " + (users_ ? users_->description() : "(null)") +
           ", Parental Controls: " + (parentalControls_ ? parentalControls_->description() : "(null)") + ">";
}
