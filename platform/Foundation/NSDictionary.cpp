#include "Foundation/NSDictionary.h"
#include "Foundation/NSValueConversions.h"

#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDescription.h"
#include "Foundation/NSException.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NSString.h"

NS_IMPLEMENT_CLASS(NSDictionary, NSObject)

NSDictionary::const_iterator::const_iterator(const NSDictionary* dict, EntryList::const_iterator it)
    : dict_(dict), it_(it), mutations_(dict->mutations_) {}

std::pair<const std::string&, NSObject*> NSDictionary::const_iterator::operator*() const {
    dict_->checkUnchanged(mutations_);
    return {it_->key, it_->value.get()};
}

NSDictionary::const_iterator& NSDictionary::const_iterator::operator++() {
    dict_->checkUnchanged(mutations_);
    ++it_;
    return *this;
}

void NSDictionary::checkUnchanged(uint64_t mutations) const {
    if (mutations != mutations_) {
        NSException::raise(NSGenericException,
                           NSFormat("*** Collection <%s: %p> was mutated while being enumerated.", className(),
                                    static_cast<const void*>(this)));
    }
}

void NSDictionary::put(const std::string& key, NSObject* value) {
    if (!value)
        NSException::raiseFormat(NSInvalidArgumentException, "*** -[%s setObject:forKey:]: object cannot be nil (key: %s)",
                                 className(), key);
    auto found = index_.find(std::string_view(key));
    if (found != index_.end()) {
        // Ref assignment retains the new value before releasing the old one.
        found->second->value = value;
    } else {
        entries_.push_back(Entry{key, Ref<NSObject>(value)});
        auto it = std::prev(entries_.end());
        index_.emplace(std::string_view(it->key), it);
    }
    ++mutations_;
}

Ref<NSObject> NSDictionary::take(std::string_view key) {
    auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    auto it = found->second;
    Ref<NSObject> value = std::move(it->value);
    index_.erase(found);
    entries_.erase(it);
    ++mutations_;
    return value;
}

void NSDictionary::copyEntriesFrom(const NSDictionary* other) {
    if (!other || other == this) return;
    for (const Entry& e : other->entries_) put(e.key, e.value.get());
}

void NSDictionary::requireValues(std::initializer_list<std::pair<std::string, NSObject*>> entries) {
    for (auto& [key, value] : entries) {
        if (!value)
            NSException::raiseFormat(NSInvalidArgumentException,
                                     "*** -[NSDictionary initWithEntries:]: object cannot be nil (key: %s)", key);
    }
}

NSDictionary* NSDictionary::dictionary() { return NSCreate<NSDictionary>(); }

NSDictionary* NSDictionary::dictionaryWithObject(NSObject* object, const std::string& key) {
    return dictionaryWithEntries({{key, object}});
}

NSDictionary* NSDictionary::dictionaryWithEntries(std::initializer_list<std::pair<std::string, NSObject*>> entries) {
    requireValues(entries);
    return NSMakeAutoreleased<NSDictionary>([&](NSDictionary* d) { return d->initWithEntries(entries); });
}

NSDictionary* NSDictionary::dictionaryWithDictionary(const NSDictionary* other) {
    return NSMakeAutoreleased<NSDictionary>([&](NSDictionary* d) { return d->initWithDictionary(other); });
}

NSDictionary* NSDictionary::dictionaryWithContentsOfFile(const std::string& path) {
    return NSMakeAutoreleased<NSDictionary>([&](NSDictionary* d) { return d->initWithContentsOfFile(path); });
}

bool NSDictionary::initWithEntries(std::initializer_list<std::pair<std::string, NSObject*>> entries) {
    requireValues(entries);
    for (auto& [key, value] : entries) put(key, value);
    return true;
}

bool NSDictionary::initWithDictionary(const NSDictionary* other) {
    copyEntriesFrom(other);
    return true;
}

bool NSDictionary::initWithEntryVector(std::vector<std::pair<std::string, Ref<NSObject>>> entries) {
    index_.reserve(entries.size());
    for (auto& [key, value] : entries) put(key, value.get());
    return true;
}

bool NSDictionary::initWithContentsOfFile(const std::string& path) {
    auto* root = NSCast<NSDictionary>(NSPropertyListSerialization::propertyListWithContentsOfFile(path, nullptr));
    if (!root) return false;
    copyEntriesFrom(root);
    return true;
}

NSObject* NSDictionary::objectForKey(std::string_view key) const {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : found->second->value.get();
}

std::string NSDictionary::stringForKey(std::string_view key) const {
    auto* s = NSCast<NSString>(objectForKey(key));
    return s ? s->string() : std::string();
}

NSString* NSDictionary::stringObjectForKey(std::string_view key) const { return NSCast<NSString>(objectForKey(key)); }
NSNumber* NSDictionary::numberForKey(std::string_view key) const { return NSCast<NSNumber>(objectForKey(key)); }
NSDictionary* NSDictionary::dictionaryForKey(std::string_view key) const {
    return NSCast<NSDictionary>(objectForKey(key));
}
NSArray* NSDictionary::arrayForKey(std::string_view key) const { return NSCast<NSArray>(objectForKey(key)); }
NSData* NSDictionary::dataForKey(std::string_view key) const { return NSCast<NSData>(objectForKey(key)); }
NSDate* NSDictionary::dateForKey(std::string_view key) const { return NSCast<NSDate>(objectForKey(key)); }

std::vector<std::string> NSDictionary::allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const Entry& e : entries_) keys.push_back(e.key);
    return keys;
}

NSArray* NSDictionary::allValues() const {
    std::vector<Ref<NSObject>> values;
    values.reserve(entries_.size());
    for (const Entry& e : entries_) values.push_back(e.value);
    return NSMakeAutoreleased<NSArray>([&](NSArray* a) { return a->initWithVector(std::move(values)); });
}

std::vector<std::string> NSDictionary::allKeysForObject(const NSObject* object) const {
    std::vector<std::string> keys;
    if (!object) return keys;
    for (const Entry& e : entries_) {
        if (e.value.get() == object || object->isEqual(e.value.get())) keys.push_back(e.key);
    }
    return keys;
}

bool NSDictionary::isEqualToDictionary(const NSDictionary* other) const {
    if (!other) return false;
    if (other == this) return true;
    if (other->entries_.size() != entries_.size()) return false;
    for (const Entry& e : entries_) {
        NSObject* theirs = other->objectForKey(e.key);
        if (!theirs || !e.value->isEqual(theirs)) return false;
    }
    return true;
}

bool NSDictionary::writeToFile(const std::string& path, bool atomically) const {
    return NSPropertyListSerialization::writePropertyListToFile(this, path, atomically);
}

bool NSDictionary::isEqual(const NSObject* other) const { return isEqualToDictionary(NSCast<NSDictionary>(other)); }

std::string NSDictionary::description() const { return NSDescriptionWithIndent(this, 0); }

NSObject* NSDictionary::copyWithZone(void*) const { return const_cast<NSDictionary*>(this)->retain(); }

NSObject* NSDictionary::mutableCopyWithZone(void*) const {
    return NSMake<NSMutableDictionary>([&](NSMutableDictionary* d) { return d->initWithDictionary(this); });
}

int NSDictionary::intForKey(std::string_view key) const { return NSIntValue(objectForKey(key)); }
float NSDictionary::floatForKey(std::string_view key) const { return NSFloatValue(objectForKey(key)); }
double NSDictionary::doubleForKey(std::string_view key) const { return NSDoubleValue(objectForKey(key)); }
bool NSDictionary::boolForKey(std::string_view key) const { return NSBoolValue(objectForKey(key)); }
