/*
 * Turns an object tree into nested dictionaries and arrays, then into property-list data.
 * encodeValue recurses through containers and calls encodeWithCoder on NSCoding objects, which
 * call back into encodeObject for their fields. fields_ is the dictionary of the object being
 * encoded at that moment, swapped in and restored around each nested object.
 */
#include "Foundation/NSKeyedArchiver.h"

#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NSString.h"

NS_IMPLEMENT_CLASS(NSKeyedArchiver, NSCoder)

NSData* NSKeyedArchiver::archivedDataWithRootObject(const NSObject* root) {
    Ref<NSKeyedArchiver> archiver = Ref<NSKeyedArchiver>::adopt(new NSKeyedArchiver());
    NSMutableDictionary* top = NSMutableDictionary::dictionary();
    top->setObject(NSString::stringWithString("NSKeyedArchiver"), "$archiver");
    // A null root leaves "$top" out, and NSKeyedUnarchiver answers nullptr for such data.
    if (root) top->setObject(archiver->encodeValue(root), "$top");
    std::string error;
    return NSPropertyListSerialization::dataWithPropertyList(top, &error);
}

void NSKeyedArchiver::encodeObject(const NSObject* object, const std::string& key) {
    // A null field is not written, so its key is simply absent when read back.
    if (!fields_ || !object) return;
    fields_->setObject(encodeValue(object), key);
}

Ref<NSObject> NSKeyedArchiver::encodeValue(const NSObject* object) {
    if (auto* coding = dynamic_cast<const NSCoding*>(object)) {
        NSMutableDictionary* saved = fields_;
        Ref<NSMutableDictionary> fields = NSMutableDictionary::dictionary();
        fields_ = fields;
        try {
            coding->encodeWithCoder(this);
        } catch (...) {
            // A nested value without coding support raises from inside encodeWithCoder; the outer
            // object's dictionary must be current again by then.
            fields_ = saved;
            throw;
        }
        fields_ = saved;
        return NSMutableDictionary::dictionaryWithEntries(
            {{"$class", NSString::stringWithString(object->className())}, {"$fields", fields.get()}});
    }
    if (auto* array = NSCast<NSArray>(object)) {
        NSMutableArray* out = NSMutableArray::arrayWithCapacity(array->count());
        for (NSObject* item : *array) out->addObject(encodeValue(item));
        return out;
    }
    if (auto* dict = NSCast<NSDictionary>(object)) {
        NSMutableDictionary* out = NSMutableDictionary::dictionary();
        for (auto [key, value] : *dict) out->setObject(encodeValue(value), key);
        // The wrapper keeps a plain dictionary that has its own "$class" key from being read back
        // as an encoded object.
        return NSMutableDictionary::dictionaryWithObject(out, "$dict");
    }
    if (NSCast<NSString>(object) || NSCast<NSNumber>(object) || NSCast<NSData>(object) || NSCast<NSDate>(object))
        return const_cast<NSObject*>(object);
    NSException::raiseFormat(NSInvalidArgumentException, "%s does not support keyed coding", object->className());
}
