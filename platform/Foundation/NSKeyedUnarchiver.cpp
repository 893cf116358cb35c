/*
 * Rebuilds an object tree from an archive, with decodeValue as the mirror of the archiver's
 * encodeValue. For an encoded object it allocates the named class and runs initWithCoder, which
 * calls back into decodeObjectForKey for its fields. fields_ holds the fields of the object being
 * built and is restored after each nested one; depth_ counts the nesting across these callbacks.
 */
#include "Foundation/NSKeyedUnarchiver.h"

#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NSString.h"

NS_IMPLEMENT_CLASS(NSKeyedUnarchiver, NSCoder)

namespace {
// Archives from files are bounded in depth, so that a hostile one cannot
// exhaust the stack.
constexpr int kMaxDepth = 256;
}  // namespace

NSObject* NSKeyedUnarchiver::unarchiveObjectWithData(const NSData* data) {
    if (!data) return nullptr;
    std::string error;
    auto* top = NSCast<NSDictionary>(NSPropertyListSerialization::propertyListWithData(data, &error));
    if (!top || top->stringForKey("$archiver") != "NSKeyedArchiver") return nullptr;
    NSObject* root = top->objectForKey("$top");
    if (!root) return nullptr;
    Ref<NSKeyedUnarchiver> reader = Ref<NSKeyedUnarchiver>::adopt(new NSKeyedUnarchiver());
    return reader->decodeValue(root);
}

bool NSKeyedUnarchiver::containsValueForKey(const std::string& key) const {
    return fields_ && fields_->containsKey(key);
}

NSObject* NSKeyedUnarchiver::decodeObjectForKey(const std::string& key) {
    if (!fields_) return nullptr;
    NSObject* value = fields_->objectForKey(key);
    // A missing key and a value that cannot be decoded both give nullptr; containsValueForKey
    // tells them apart.
    return value ? decodeValue(value) : nullptr;
}

NSObject* NSKeyedUnarchiver::decodeValue(NSObject* value) {
    // depth_ starts at 0, so 256 nested levels are decoded and the 257th gives nullptr.
    if (depth_ >= kMaxDepth) return nullptr;
    // The guard counts down on every way out, exceptions included, so siblings do not add to each
    // other's depth.
    struct Depth {
        int& d;
        explicit Depth(int& v) : d(++v) {}
        ~Depth() { --d; }
    } depth(depth_);
    if (auto* dict = NSCast<NSDictionary>(value)) {
        if (auto* inner = dict->dictionaryForKey("$dict")) {
            NSMutableDictionary* out = NSMutableDictionary::dictionary();
            for (auto [key, item] : *inner) {
                NSObject* decoded = decodeValue(item);
                // One bad entry fails the whole dictionary instead of dropping the entry. A bad
                // object field differs: its initWithCoder receives nullptr and decides.
                if (!decoded) return nullptr;
                out->setObject(decoded, key);
            }
            return out;
        }
        NSClass* cls = NSClass::named(dict->stringForKey("$class"));
        const NSDictionary* fields = dict->dictionaryForKey("$fields");
        NSObject* obj = cls && fields ? cls->alloc() : nullptr;
        auto* coding = dynamic_cast<NSCoding*>(obj);
        // One test covers an unknown class, missing fields and a class without NSCoding; `obj` is
        // null in the first two cases.
        if (!coding) {
            NSRelease(obj);
            return nullptr;
        }
        const NSDictionary* saved = fields_;
        fields_ = fields;
        bool ok = false;
        try {
            ok = coding->initWithCoder(this);
        } catch (...) {
            fields_ = saved;
            obj->release();
            throw;
        }
        fields_ = saved;
        if (!ok) {
            obj->release();
            return nullptr;
        }
        // The reference from alloc passes to the autorelease pool, so a caller that keeps the
        // object must retain it.
        return obj->autorelease();
    }
    if (auto* array = NSCast<NSArray>(value)) {
        NSMutableArray* out = NSMutableArray::arrayWithCapacity(array->count());
        for (NSObject* item : *array) {
            NSObject* decoded = decodeValue(item);
            if (!decoded) return nullptr;
            out->addObject(decoded);
        }
        return out;
    }
    return value;
}
