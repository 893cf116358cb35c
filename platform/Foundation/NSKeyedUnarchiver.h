#pragma once
// Reads back what NSKeyedArchiver wrote: classes are found by name and built
// through their initWithCoder.
#include "Foundation/NSCoder.h"

class NSData;
class NSDictionary;

class NSKeyedUnarchiver : public NSCoder {
    NS_CLASS(NSKeyedUnarchiver, NSCoder)

    // The root object (autoreleased), or nullptr for data that is not an
    // archive or names a class that cannot be rebuilt.
    static NSObject* unarchiveObjectWithData(const NSData* data);

    NSObject* decodeObjectForKey(const std::string& key) override;
    bool containsValueForKey(const std::string& key) const override;

private:
    NSObject* decodeValue(NSObject* value);
    const NSDictionary* fields_ = nullptr;
    int depth_ = 0;
};
