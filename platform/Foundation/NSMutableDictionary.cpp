/*
 * Single changes go through the inherited put and take, while clearing resets the inherited entry
 * list, index and counts directly. Bulk changes hold references to the objects involved, so that
 * releasing a value midway cannot destroy something still in use.
 */
#include "Foundation/NSMutableDictionary.h"

#include <algorithm>

#include "Foundation/NSPropertyListSerialization.h"

NS_IMPLEMENT_CLASS(NSMutableDictionary, NSDictionary)

NSMutableDictionary* NSMutableDictionary::dictionary() { return NSCreate<NSMutableDictionary>(); }

NSMutableDictionary* NSMutableDictionary::dictionaryWithCapacity(unsigned capacity) {
    return NSMakeAutoreleased<NSMutableDictionary>([&](NSMutableDictionary* d) { return d->initWithCapacity(capacity); });
}

NSMutableDictionary* NSMutableDictionary::dictionaryWithObject(NSObject* object, const std::string& key) {
    return dictionaryWithEntries({{key, object}});
}

NSMutableDictionary* NSMutableDictionary::dictionaryWithEntries(
    std::initializer_list<std::pair<std::string, NSObject*>> entries) {
    // The values are checked before a dictionary is created.
    requireValues(entries);
    return NSMakeAutoreleased<NSMutableDictionary>([&](NSMutableDictionary* d) { return d->initWithEntries(entries); });
}

NSMutableDictionary* NSMutableDictionary::dictionaryWithDictionary(const NSDictionary* other) {
    return NSMakeAutoreleased<NSMutableDictionary>([&](NSMutableDictionary* d) { return d->initWithDictionary(other); });
}

NSMutableDictionary* NSMutableDictionary::dictionaryWithContentsOfFile(const std::string& path) {
    return NSMakeAutoreleased<NSMutableDictionary>([&](NSMutableDictionary* d) { return d->initWithContentsOfFile(path); });
}

bool NSMutableDictionary::initWithCapacity(unsigned capacity) {
    // The hint is capped at 65,536 entries, so a huge request does not allocate up front.
    reserveEntries(std::min(capacity, 1u << 16));
    return true;
}

bool NSMutableDictionary::initWithContentsOfFile(const std::string& path) {
    auto* root = NSCast<NSDictionary>(
        NSPropertyListSerialization::propertyListWithContentsOfFile(path, nullptr, NSPropertyListMutableContainers));
    if (!root) return false;
    return initWithDictionary(root);
}

void NSMutableDictionary::removeObjectsForKeys(const std::vector<std::string>& keys) {
    // Holds the taken values until the loop is done, so their release comes after the last key has
    // been handled. A key listed twice yields nothing the second time.
    std::vector<Ref<NSObject>> removed;
    for (const auto& k : keys) {
        if (Ref<NSObject> v = take(k)) removed.push_back(std::move(v));
    }
}

void NSMutableDictionary::removeAllObjects() {
    EntryVector removed;
    // The entry list, the index and the live count describe the same contents and must be reset
    // together. The old values are released on return, when all three agree again.
    removed.swap(entries_);
    index_.clear();
    live_ = 0;
    ++mutations_;
}

void NSMutableDictionary::addEntriesFromDictionary(const NSDictionary* other) {
    // Adding a dictionary to itself would change nothing.
    if (!other || other == this) return;
    // Hold the other's values: replacing ours may release the last owner of it.
    std::vector<std::pair<std::string, Ref<NSObject>>> add;
    add.reserve(other->count());
    for (auto [key, value] : *other) add.emplace_back(key, value);
    // Works from the collected pairs alone, so it does not matter if a replaced value was what
    // kept the source alive.
    for (auto& [key, value] : add) put(key, value.get());
}

void NSMutableDictionary::setDictionary(const NSDictionary* other) {
    // Without this test, clearing would empty the source before it is copied.
    if (other == this) return;
    // The source may be owned by one of our own values; this reference carries it past the
    // clearing until its entries are copied.
    Ref<NSObject> keep(const_cast<NSDictionary*>(other));
    removeAllObjects();
    copyEntriesFrom(other);
}

NSObject* NSMutableDictionary::copyWithZone(void*) const {
    return NSMake<NSDictionary>([&](NSDictionary* d) { return d->initWithDictionary(this); });
}
