/*
 * An object set that keeps its members in a list, in insertion order, beside an index from object
 * to list position. Insertion and removal go through insert and erase, which update both together
 * and advance a mutation count. Iterators remember that count and raise once it differs. The
 * factories create a set and fill it through the matching init method.
 */
#include "Foundation/NSSet.h"

#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSDescription.h"
#include "Foundation/NSException.h"
#include "Foundation/NSMutableSet.h"

NS_IMPLEMENT_CLASS(NSSet, NSObject)

NSSet::const_iterator::const_iterator(const NSSet* set, MemberList::const_iterator it)
    : set_(set), it_(it), mutations_(set->mutations_) {}

NSObject* NSSet::const_iterator::operator*() const {
    // Checked before it_ is touched, since an erase may have left it pointing at a removed member.
    set_->checkUnchanged(mutations_);
    return it_->get();
}

NSSet::const_iterator& NSSet::const_iterator::operator++() {
    set_->checkUnchanged(mutations_);
    ++it_;
    return *this;
}

void NSSet::checkUnchanged(uint64_t mutations) const {
    if (mutations != mutations_) {
        NSException::raise(NSGenericException,
                           NSFormat("*** Collection <%s: %p> was mutated while being enumerated.", className(),
                                    static_cast<const void*>(this)));
    }
}

void NSSet::insert(NSObject* object, const char* method) {
    if (!object)
        NSException::raiseFormat(NSInvalidArgumentException, "*** -[%s %s]: object cannot be nil", className(), method);
    // A duplicate returns before the count moves, so re-adding a member during enumeration does
    // not raise.
    if (index_.count(object)) return;
    members_.emplace_back(object);
    // The index stores list positions, so members_ must keep its iterators valid while other
    // members come and go.
    index_.emplace(object, std::prev(members_.end()));
    ++mutations_;
}

Ref<NSObject> NSSet::erase(const NSObject* object) {
    if (!object) return nullptr;
    auto found = index_.find(object);
    if (found == index_.end()) return nullptr;
    auto it = found->second;
    index_.erase(found);
    // Moving the reference out keeps the object alive after its list node goes, until the caller
    // drops the result.
    Ref<NSObject> removed = std::move(*it);
    members_.erase(it);
    ++mutations_;
    return removed;
}

// Checks the whole list before the first insert, so a nil anywhere raises with no member added.
void NSSet::requireObjects(std::initializer_list<NSObject*> objects) {
    for (NSObject* o : objects) {
        if (!o) NSException::raise(NSInvalidArgumentException, "*** -[NSSet initWithObjects:]: object cannot be nil");
    }
}

NSSet* NSSet::set() { return NSCreate<NSSet>(); }

NSSet* NSSet::setWithObjects(std::initializer_list<NSObject*> objects) {
    requireObjects(objects);
    return NSMakeAutoreleased<NSSet>([&](NSSet* s) { return s->initWithObjects(objects); });
}

NSSet* NSSet::setWithArray(const NSArray* array) {
    return NSMakeAutoreleased<NSSet>([&](NSSet* s) { return s->initWithArray(array); });
}

NSSet* NSSet::setWithSet(const NSSet* other) {
    return NSMakeAutoreleased<NSSet>([&](NSSet* s) { return s->initWithSet(other); });
}

bool NSSet::initWithObjects(std::initializer_list<NSObject*> objects) {
    requireObjects(objects);
    for (NSObject* o : objects) insert(o, "initWithObjects:");
    return true;
}

// A null array gives an empty set; [a, b, a] gives two members, a then b.
bool NSSet::initWithArray(const NSArray* array) {
    if (array)
        for (NSObject* o : *array) insert(o, "initWithArray:");
    return true;
}

bool NSSet::initWithSet(const NSSet* other) {
    if (other && other != this)
        for (const auto& o : other->members_) insert(o.get(), "initWithSet:");
    return true;
}

NSObject* NSSet::member(const NSObject* object) const {
    if (!object) return nullptr;
    auto found = index_.find(object);
    return found == index_.end() ? nullptr : found->second->get();
}

NSArray* NSSet::allObjects() const {
    // The array gets its own references, so the set may change while the array is walked.
    std::vector<Ref<NSObject>> all(members_.begin(), members_.end());
    return NSMakeAutoreleased<NSArray>([&](NSArray* a) { return a->initWithVector(std::move(all)); });
}

bool NSSet::isSubsetOfSet(const NSSet* other) const {
    // Null counts as an empty set here, though isEqualToSet treats it as unequal even to an empty
    // one.
    if (!other) return members_.empty();
    for (const auto& o : members_)
        if (!other->containsObject(o.get())) return false;
    return true;
}

bool NSSet::isEqualToSet(const NSSet* other) const {
    if (!other) return false;
    if (other == this) return true;
    // Members are distinct, so equal sizes plus one-way inclusion suffice: {a, b} and {a, c} match
    // in size, but b is missing.
    return other->members_.size() == members_.size() && isSubsetOfSet(other);
}

bool NSSet::isEqual(const NSObject* other) const { return isEqualToSet(NSCast<NSSet>(other)); }

std::string NSSet::description() const { return NSDescriptionWithIndent(this, 0); }

// No new set is made: the caller gets this same object with one more retain.
NSObject* NSSet::copyWithZone(void*) const { return const_cast<NSSet*>(this)->retain(); }

NSObject* NSSet::mutableCopyWithZone(void*) const {
    return NSMake<NSMutableSet>([&](NSMutableSet* s) { return s->initWithSet(this); });
}
