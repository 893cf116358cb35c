/*
 * Stores string keys and retained values in a vector that keeps insertion order, and finds keys by
 * scanning while the vector is small or through a hash index of positions once it passes
 * kLinearLimit. In indexed mode a removed entry stays behind with a null value until a compaction,
 * so live_, not the vector's size, is the count. Each route that adds, replaces or removes an
 * entry must keep entries_, live_ and index_ in step and raise mutations_, which iterators compare
 * to detect changes. Lookups, key lists and equality are built on find() or on a walk that skips
 * null values.
 */
#include "Foundation/NSDictionary.h"
#include "Foundation/NSValueConversions.h"

#include <cstring>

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

NSDictionary::const_iterator::const_iterator(const NSDictionary* dict, std::size_t position)
    : dict_(dict), position_(position), mutations_(dict->mutations_) {
    // The first entry may be a removed one, so a fresh iterator moves on to a live entry or to the
    // end.
    skipRemoved();
}

void NSDictionary::const_iterator::skipRemoved() {
    const EntryVector& entries = dict_->entries_;
    while (position_ < entries.size() && !entries[position_].value) ++position_;
}

std::pair<const std::string&, NSObject*> NSDictionary::const_iterator::operator*() const {
    // Checked before the entry is touched: a change may have moved or shortened the vector,
    // leaving position_ pointing at something else.
    dict_->checkUnchanged(mutations_);
    const Entry& e = dict_->entries_[position_];
    return {e.key, e.value.get()};
}

NSDictionary::const_iterator& NSDictionary::const_iterator::operator++() {
    dict_->checkUnchanged(mutations_);
    ++position_;
    skipRemoved();
    return *this;
}

// Slots hold positions and hashes, not pointers, so a byte copy is valid for any dictionary whose
// entries sit at the same positions. Storage of equal size is reused.
NSDictionary::SlotIndex& NSDictionary::SlotIndex::operator=(const SlotIndex& other) {
    if (this == &other) return *this;
    if (size_ != other.size_) {
        clear();
        if (other.size_ != 0) {
            slots_ = static_cast<Slot*>(NSObjectArena::allocate(other.size_ * sizeof(Slot)));
            size_ = other.size_;
        }
    }
    if (size_ != 0) std::memcpy(slots_, other.slots_, size_ * sizeof(Slot));
    return *this;
}

void NSDictionary::SlotIndex::clear() noexcept {
    // The arena is told the block's size again, so this has to run before size_ is reset.
    if (slots_) NSObjectArena::deallocate(slots_, size_ * sizeof(Slot));
    slots_ = nullptr;
    size_ = 0;
}

void NSDictionary::SlotIndex::assign(std::size_t size) {
    // size_ has 32 bits; a larger count would be cut off.
    if (size > UINT32_MAX) throw std::bad_array_new_length();
    if (size != size_) {
        clear();
        if (size != 0) {
            slots_ = static_cast<Slot*>(NSObjectArena::allocate(size * sizeof(Slot)));
            size_ = uint32_t(size);
        }
    }
    // Zeroed memory is an empty table, since position 0 marks a free slot. Storage kept from an
    // earlier table of the same size needs this as well.
    if (size_ != 0) std::memset(static_cast<void*>(slots_), 0, size_ * sizeof(Slot));
}

void NSDictionary::checkUnchanged(uint64_t mutations) const {
    if (mutations != mutations_) {
        NSException::raise(NSGenericException,
                           NSFormat("*** Collection <%s: %p> was mutated while being enumerated.", className(),
                                    static_cast<const void*>(this)));
    }
}

uint32_t NSDictionary::hashOf(std::string_view key) {
    const std::size_t h = std::hash<std::string_view>()(key);
    // Folds the upper half into the lower, so that the 32 bits kept in a slot, and the low bits
    // that choose its home, depend on the whole hash.
    return uint32_t(h ^ (h >> 32));
}

// Returns a position in entries_, or kNotFound. The hash is written only when there is an index;
// callers start it at 0 and hand it to code that reads it only in that same case.
std::size_t NSDictionary::find(std::string_view key, uint32_t* hash) const {
    if (index_.empty()) {
        // Small: removed entries are erased at once here, so every entry is live.
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const std::string& k = entries_[i].key;
            if (k.size() == key.size() && std::string_view(k) == key) return i;
        }
        return kNotFound;
    }
    const uint32_t h = hashOf(key);
    if (hash) *hash = h;
    const std::size_t mask = index_.size() - 1;
    // Linear probing from the home slot, wrapping at the end. It stops at the first free slot,
    // which exists because indexEntry() and rebuildIndex() keep the table at most half full.
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        const Slot& s = index_[i];
        if (s.position == 0) return kNotFound;
        // Comparing the stored hash first spares most string comparisons; the key still decides.
        if (s.hash == h && std::string_view(entries_[s.position - 1].key) == key) return s.position - 1;
    }
}

void NSDictionary::indexEntry(std::size_t position, uint32_t hash) {
    // The entry must already be in entries_ and counted in live_, because a rebuild files it from
    // there instead of using the arguments.
    if ((live_ + 1) * 2 > index_.size()) {
        rebuildIndex();  // files every live entry, this one included
        return;
    }
    const std::size_t mask = index_.size() - 1;
    std::size_t i = hash & mask;
    while (index_[i].position != 0) i = (i + 1) & mask;
    // Stored as position + 1, keeping 0 for free slots.
    index_[i] = Slot{uint32_t(position + 1), hash};
}

// The entry's key must still be intact, as its hash gives the place to start probing. The loop
// then looks for the position itself, so the entry has to be in the index.
void NSDictionary::unindexEntry(std::size_t position) {
    const std::size_t mask = index_.size() - 1;
    std::size_t i = hashOf(entries_[position].key) & mask;
    while (index_[i].position != position + 1) i = (i + 1) & mask;
    // Backward-shift deletion: later slots of the same run move up so that
    // no probe sequence is cut by the hole.
    for (std::size_t j = (i + 1) & mask; index_[j].position != 0; j = (j + 1) & mask) {
        const std::size_t home = index_[j].hash & mask;
        // The slot at j may fill the hole at i unless its home lies cyclically after i and up to
        // j. With i = 3 and j = 5, home 3 moves but home 4 stays, since a probe from 4 never
        // passes 3. Wrapped, with i = 14 and j = 1 of 16 slots, home 14 moves while 15 and 0 stay.
        const bool movable = i <= j ? (home <= i || home > j) : (home <= i && home > j);
        if (movable) {
            index_[i] = index_[j];
            i = j;
        }
    }
    index_[i] = Slot{0, 0};
}

void NSDictionary::rebuildIndex() {
    index_.clear();
    // Without an index find() scans and takes every entry for live, so the removed ones have to go
    // now.
    if (entries_.size() <= kLinearLimit) {
        compact();
        return;
    }
    // The size is a power of two, as the mask requires, and at least twice live_ + 1. Seven live
    // entries need 16 and fit in 16 slots; eight need 18 and get 32.
    std::size_t size = 16;
    while (size < (live_ + 1) * 2) size *= 2;
    index_.assign(size);
    const std::size_t mask = size - 1;
    for (std::size_t p = 0; p < entries_.size(); ++p) {
        if (!entries_[p].value) continue;
        const uint32_t h = hashOf(entries_[p].key);
        std::size_t i = h & mask;
        while (index_[i].position != 0) i = (i + 1) & mask;
        index_[i] = Slot{uint32_t(p + 1), h};
    }
}

// Closes the gaps left by removed entries while keeping the order. Positions change, so an
// existing index is invalid afterwards: rebuildIndex() clears it beforehand and take() rebuilds it
// right after.
void NSDictionary::compact() {
    if (live_ == entries_.size()) return;
    std::size_t out = 0;
    for (std::size_t p = 0; p < entries_.size(); ++p) {
        if (!entries_[p].value) continue;
        if (out != p) entries_[out] = std::move(entries_[p]);
        ++out;
    }
    entries_.resize(out);
}

void NSDictionary::reserveEntries(std::size_t n) { entries_.reserve(n); }

// A present key keeps its place in the order and only its value changes; a new key goes to the
// end. A null value raises before anything is modified, which matters because null is the mark of
// a removed entry.
void NSDictionary::put(std::string_view key, NSObject* value) {
    if (!value)
        NSException::raiseFormat(NSInvalidArgumentException, "*** -[%s setObject:forKey:]: object cannot be nil (key: %s)",
                                 className(), std::string(key));
    uint32_t hash = 0;
    const std::size_t found = find(key, &hash);
    if (found != kNotFound) {
        // The old value goes only once the dictionary is consistent again.
        Ref<NSObject> old = std::move(entries_[found].value);
        entries_[found].value = value;
        ++mutations_;
        return;
    }
    append(std::string(key), value, hash);
}

void NSDictionary::putMoving(std::string&& key, NSObject* value) {
    // A new key is moved in; a present key (rare where this is used) or a nil
    // value take the ordinary road.
    if (value) {
        uint32_t hash = 0;
        if (find(key, &hash) == kNotFound) {
            append(std::move(key), value, hash);
            return;
        }
    }
    put(key, value);
}

// The caller must have established that the key is absent, as no check is made here. The entry is
// pushed and counted before indexing, since both indexEntry() and rebuildIndex() rely on that.
void NSDictionary::append(std::string&& key, NSObject* value, uint32_t hash) {
    entries_.push_back(Entry{std::move(key), Ref<NSObject>(value)});
    ++live_;
    if (!index_.empty()) indexEntry(entries_.size() - 1, hash);
    else if (entries_.size() > kLinearLimit) rebuildIndex();
    ++mutations_;
}

Ref<NSObject> NSDictionary::take(std::string_view key) {
    const std::size_t found = find(key);
    if (found == kNotFound) return nullptr;
    // The reference moves out to the caller, so the value is not released while the dictionary is
    // half changed.
    Ref<NSObject> value = std::move(entries_[found].value);
    --live_;
    if (index_.empty()) {
        // Erased at once, because the scan in find() does not look for gaps.
        entries_.erase(entries_.begin() + std::ptrdiff_t(found));
    } else {
        // Must come before the key is emptied on the next line, as the key is hashed to find its
        // slot.
        unindexEntry(found);
        entries_[found].key = std::string();
        // Removed entries wait in place (order and positions stay) until they
        // outnumber the live ones: removal stays O(1) amortised.
        const std::size_t removed = entries_.size() - live_;
        if (removed > kLinearLimit && removed > live_) {
            compact();
            // Compacting has shifted the positions, so the index is made anew, or dropped if what
            // remains fits within kLinearLimit.
            rebuildIndex();
        }
    }
    ++mutations_;
    return value;
}

void NSDictionary::copyEntriesFrom(const NSDictionary* other) {
    if (!other || other == this) return;
    if (entries_.empty()) {
        // Into an empty dictionary: the other's keys are distinct already.
        entries_.reserve(other->live_);
        for (const Entry& e : other->entries_)
            if (e.value) entries_.push_back(e);
        live_ = uint32_t(entries_.size());
        // The index can be copied only if the other dictionary has no removed entries. With its
        // first entry removed, each copied entry would sit one place lower than the index says.
        if (live_ == other->entries_.size() && !other->index_.empty()) index_ = other->index_;
        else if (entries_.size() > kLinearLimit) rebuildIndex();
        ++mutations_;
        return;
    }
    // Merging into existing entries: for a shared key the other's value wins, in the place the key
    // already has here.
    for (const Entry& e : other->entries_)
        if (e.value) put(e.key, e.value.get());
}

// Goes through the whole list before anything is stored, so a null value near the end does not
// leave the earlier pairs behind in a half-filled dictionary.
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

// Here a null value raises, through put(), whereas initWithMovedEntries() skips it.
bool NSDictionary::initWithEntryVector(std::vector<std::pair<std::string, Ref<NSObject>>> entries) {
    entries_.reserve(entries.size());
    for (auto& [key, value] : entries) put(key, value.get());
    return true;
}

// Empties the caller's pairs as it goes: values are moved out, and so are the keys that are new.
// Pairs with a null value are passed over.
bool NSDictionary::initWithMovedEntries(std::pair<std::string, Ref<NSObject>>* entries, std::size_t count) {
    entries_.reserve(entries_.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        auto& [key, value] = entries[i];
        if (!value) continue;
        // The references are taken over, not retained again: a decoded
        // document hands over every value once.
        uint32_t hash = 0;
        const std::size_t found = find(key, &hash);
        if (found != kNotFound) {
            // A key given twice keeps its first place and its last value.
            Ref<NSObject> old = std::exchange(entries_[found].value, std::move(value));
            ++mutations_;
            continue;
        }
        entries_.push_back(Entry{std::move(key), std::move(value)});
        ++live_;
        if (!index_.empty()) indexEntry(entries_.size() - 1, hash);
        else if (entries_.size() > kLinearLimit) rebuildIndex();
        ++mutations_;
    }
    return true;
}

bool NSDictionary::initWithBuiltEntries(EntryVector&& built) {
    if (built.size() > kLinearLimit || !entries_.empty()) {
        // Large ones need the index to find repeated keys: filed one by one.
        std::vector<std::pair<std::string, Ref<NSObject>>> pairs;
        pairs.reserve(built.size());
        for (Entry& e : built) pairs.emplace_back(std::move(e.key), std::move(e.value));
        built.clear();
        return initWithMovedEntries(pairs.data(), pairs.size());
    }
    entries_ = std::move(built);
    // Compacted in place: a small record is scanned, as find() would.
    std::size_t kept = 0;
    // Entries before kept are finished and distinct. Given a=1, b=null, a=2, c=3: a is kept, b
    // skipped, the second a overwrites the first value, and c moves from place 3 to 1, leaving
    // a=2, c=3 with kept = 2.
    for (std::size_t p = 0; p < entries_.size(); ++p) {
        Entry& e = entries_[p];
        if (!e.value) continue;
        std::size_t q = 0;
        while (q < kept && !(entries_[q].key.size() == e.key.size() && entries_[q].key == e.key)) ++q;
        if (q < kept) {
            entries_[q].value = std::move(e.value);
            continue;
        }
        if (kept != p) entries_[kept] = std::move(e);
        ++kept;
    }
    // Cuts off the moved-from and skipped entries at the tail. No index is needed, since no more
    // than kLinearLimit entries can remain.
    entries_.erase(entries_.begin() + std::ptrdiff_t(kept), entries_.end());
    live_ = uint32_t(kept);
    ++mutations_;
    return true;
}

bool NSDictionary::initWithContentsOfFile(const std::string& path) {
    // The cast also turns down a file whose root is some other kind of object, such as an array;
    // either way the caller gets false and no error details.
    auto* root = NSCast<NSDictionary>(NSPropertyListSerialization::propertyListWithContentsOfFile(path, nullptr));
    if (!root) return false;
    copyEntriesFrom(root);
    return true;
}

// The pointer is borrowed: the dictionary holds the reference, so a caller that needs the value
// after its entry is replaced or removed must retain it.
NSObject* NSDictionary::objectForKey(std::string_view key) const {
    const std::size_t found = find(key);
    return found == kNotFound ? nullptr : entries_[found].value.get();
}

// An empty result may be a stored empty string or a value of another type; stringObjectForKey()
// tells these apart.
std::string NSDictionary::stringForKey(std::string_view key) const {
    auto* s = NSCast<NSString>(objectForKey(key));
    return s ? std::string(s->view()) : std::string();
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
    keys.reserve(live_);
    for (const Entry& e : entries_)
        if (e.value) keys.push_back(e.key);
    return keys;
}

// Walks the entries in the same order as allKeys(), so equal indexes in the two results belong
// together.
NSArray* NSDictionary::allValues() const {
    std::vector<Ref<NSObject>> values;
    values.reserve(live_);
    for (const Entry& e : entries_)
        if (e.value) values.push_back(e.value);
    return NSMakeAutoreleased<NSArray>([&](NSArray* a) { return a->initWithVector(std::move(values)); });
}

std::vector<std::string> NSDictionary::allKeysForObject(const NSObject* object) const {
    std::vector<std::string> keys;
    if (!object) return keys;
    for (const Entry& e : entries_) {
        if (!e.value) continue;
        // Identity is tried first, which saves a possibly deep isEqual() on the same object.
        if (e.value.get() == object || object->isEqual(e.value.get())) keys.push_back(e.key);
    }
    return keys;
}

bool NSDictionary::isEqualToDictionary(const NSDictionary* other) const {
    if (!other) return false;
    if (other == this) return true;
    // With equal live counts and unique keys, finding each of our entries in the other is
    // sufficient; the reverse need not be checked. Insertion order plays no part.
    if (other->live_ != live_) return false;
    for (const Entry& e : entries_) {
        if (!e.value) continue;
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

// The copy is the receiver itself with one more reference. mutableCopyWithZone() builds a separate
// dictionary, but the values in it are still shared.
NSObject* NSDictionary::copyWithZone(void*) const { return const_cast<NSDictionary*>(this)->retain(); }

NSObject* NSDictionary::mutableCopyWithZone(void*) const {
    return NSMake<NSMutableDictionary>([&](NSMutableDictionary* d) { return d->initWithDictionary(this); });
}

// The looked-up object is passed on even when it is nullptr, so what a missing key yields is
// settled by the conversion functions, not here.
int NSDictionary::intForKey(std::string_view key) const { return NSIntValue(objectForKey(key)); }
float NSDictionary::floatForKey(std::string_view key) const { return NSFloatValue(objectForKey(key)); }
double NSDictionary::doubleForKey(std::string_view key) const { return NSDoubleValue(objectForKey(key)); }
bool NSDictionary::boolForKey(std::string_view key) const { return NSBoolValue(objectForKey(key)); }
