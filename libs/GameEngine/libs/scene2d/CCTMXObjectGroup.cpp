/*
 * Sets up a map's object group with empty containers, so its lookups need init() first, and
 * searches its objects one by one in stored order.
 */
#include "CCTMXObjectGroup.h"

#include "Foundation/NSString.h"

NS_IMPLEMENT_CLASS(CCTMXObjectGroup, NSObject)

bool CCTMXObjectGroup::init() {
    if (!NSObject::init()) return false;
    groupName_.clear();
    positionOffset_ = CGPointZero;
    objects_ = NSMutableArray::arrayWithCapacity(10);
    properties_ = NSMutableDictionary::dictionaryWithCapacity(5);
    return true;
}

NSObject* CCTMXObjectGroup::propertyNamed(const std::string& name) const { return properties_->objectForKey(name); }

NSMutableDictionary* CCTMXObjectGroup::objectNamed(const std::string& name) const {
    for (NSObject* o : *objects_) {
        auto* object = static_cast<NSMutableDictionary*>(o);
        // The second test requires a stored name, so an object without one does not match whatever
        // argument is given.
        if (object->stringForKey("name") == name && object->stringObjectForKey("name")) return object;
    }
    return nullptr;
}
