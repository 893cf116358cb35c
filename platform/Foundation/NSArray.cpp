/*
 * Implements an ordered list that keeps a counted reference for each slot, with its iterator,
 * factories, lookups and property-list reading and writing. The factories hand over to the init
 * methods, which refuse null elements before they store anything, so the other methods can use
 * elements without a null check. Iterators remember the array's mutation count and compare it at
 * each step. Message sending works on a copy of the list instead, so it tolerates changes made
 * along the way.
 */
#include "Foundation/NSArray.h"

#include <iterator>

#include "Foundation/NSDescription.h"
#include "Foundation/NSException.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSPropertyListSerialization.h"

NS_IMPLEMENT_CLASS(NSArray, NSObject)

NSArray::const_iterator::const_iterator(const NSArray* array, std::size_t index)
    : array_(array), index_(index), mutations_(array->mutations_) {}

// The check comes before the access, because after a change index_ may lie beyond the end or name
// another element. The index itself is not checked, so end() must not be dereferenced.
NSObject* NSArray::const_iterator::operator*() const {
    array_->checkUnchanged(mutations_);
    return array_->objects_[index_].get();
}

NSArray::const_iterator& NSArray::const_iterator::operator++() {
    array_->checkUnchanged(mutations_);
    ++index_;
    return *this;
}

// Compares the count an iterator saved when it was made with the present one. Any code that
// changes objects_ under a live iterator must change mutations_ too, or the change goes unnoticed.
void NSArray::checkUnchanged(uint64_t mutations) const {
    if (mutations != mutations_) {
        NSException::raise(NSGenericException,
                           NSFormat("*** Collection <%s: %p> was mutated while being enumerated.", className(),
                                    static_cast<const void*>(this)));
    }
}

void NSArray::requireObject(const NSObject* object, const char* method, std::size_t slot) {
    if (!object) {
        NSException::raise(NSInvalidArgumentException,
                           NSFormat("*** %s: attempt to insert nil object at objects[%zu]", method, slot));
    }
}

// Slots count from 0, so the message for {a, nullptr} names objects[1].
void NSArray::requireObjects(std::initializer_list<NSObject*> objects, const char* method) {
    std::size_t slot = 0;
    for (NSObject* o : objects) requireObject(o, method, slot++);
}

NSArray* NSArray::array() { return NSCreate<NSArray>(); }

NSArray* NSArray::arrayWithObject(NSObject* object) { return arrayWithObjects({object}); }

NSArray* NSArray::arrayWithObjects(std::initializer_list<NSObject*> objects) {
    requireObjects(objects, "-[NSArray initWithObjects:]");
    return NSMakeAutoreleased<NSArray>([&](NSArray* a) { return a->initWithObjects(objects); });
}

NSArray* NSArray::arrayWithArray(const NSArray* other) {
    return NSMakeAutoreleased<NSArray>([&](NSArray* a) { return a->initWithArray(other); });
}

NSArray* NSArray::arrayWithContentsOfFile(const std::string& path) {
    return NSMakeAutoreleased<NSArray>([&](NSArray* a) { return a->initWithContentsOfFile(path); });
}

bool NSArray::initWithObjects(std::initializer_list<NSObject*> objects) {
    requireObjects(objects, "-[NSArray initWithObjects:]");
    objects_.assign(objects.begin(), objects.end());
    return true;
}

bool NSArray::initWithArray(const NSArray* other) {
    // Copies the references, not the objects, so both arrays share their elements. With a null
    // other, a new array simply stays empty.
    if (other) objects_ = other->objects_;
    return true;
}

bool NSArray::initWithVector(std::vector<Ref<NSObject>> objects) {
    // The whole list is checked before anything moves, so a refused list leaves objects_ as it
    // was.
    for (std::size_t i = 0; i < objects.size(); ++i) requireObject(objects[i], "-[NSArray initWithVector:]", i);
    // objects_ uses another allocator than the argument, so the buffer cannot be handed over
    // whole. Moving each reference avoids a retain and release per element.
    objects_.assign(std::make_move_iterator(objects.begin()), std::make_move_iterator(objects.end()));
    return true;
}

bool NSArray::initWithMovedObjects(Ref<NSObject>* objects, std::size_t count) {
    // Checking first also means that a refused call leaves the caller's slots filled.
    for (std::size_t i = 0; i < count; ++i) requireObject(objects[i], "-[NSArray initWithMovedObjects:]", i);
    objects_.assign(std::make_move_iterator(objects), std::make_move_iterator(objects + count));
    return true;
}

bool NSArray::initWithContentsOfFile(const std::string& path) {
    // The cast gives null when the root is not an array, so that case and an unreadable file both
    // end in false.
    auto* root = NSCast<NSArray>(NSPropertyListSerialization::propertyListWithContentsOfFile(path, nullptr));
    if (!root) return false;
    objects_ = root->objects_;
    return true;
}

NSObject* NSArray::objectAtIndex(unsigned index) const {
    if (index >= objects_.size()) {
        // An empty array needs its own message, as size() - 1 would wrap around to a huge number.
        // With three elements, index 3 reports [0 .. 2].
        if (objects_.empty())
            NSException::raiseFormat(NSRangeException, "*** -[%s objectAtIndex:]: index %u beyond bounds for empty array",
                                     className(), index);
        NSException::raiseFormat(NSRangeException, "*** -[%s objectAtIndex:]: index %u beyond bounds [0 .. %zu]",
                                 className(), index, objects_.size() - 1);
    }
    return objects_[index].get();
}

unsigned NSArray::indexOfObject(const NSObject* object) const {
    if (!object) return NSNotFound;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        // The identity test spares a call to isEqual for the same object. Otherwise the object
        // sought is asked, not the element, so its class decides what counts as equal. The first
        // match wins.
        if (objects_[i].get() == object || object->isEqual(objects_[i].get())) return static_cast<unsigned>(i);
    }
    return NSNotFound;
}

unsigned NSArray::indexOfObjectIdenticalTo(const NSObject* object) const {
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        if (objects_[i].get() == object) return static_cast<unsigned>(i);
    }
    return NSNotFound;
}

void NSArray::makeObjectsPerformSelector(SEL selector) const {
    // The snapshot holds its own references, so an element removed by a message stays alive until
    // the loop ends, and a change to objects_ cannot upset the iteration.
    std::vector<Ref<NSObject>> snapshot(objects_.begin(), objects_.end());
    for (auto& o : snapshot) o->performSelector(selector);
}

void NSArray::makeObjectsPerformSelector(SEL selector, NSObject* argument) const {
    std::vector<Ref<NSObject>> snapshot(objects_.begin(), objects_.end());
    // Keeps the argument alive for the whole loop, in case a message drops the last other
    // reference to it.
    Ref<NSObject> keep(argument);
    for (auto& o : snapshot) o->performSelector(selector, NSArg(argument));
}

bool NSArray::isEqualToArray(const NSArray* other) const {
    if (!other) return false;
    if (other == this) return true;
    if (other->objects_.size() != objects_.size()) return false;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        if (!objects_[i]->isEqual(other->objects_[i].get())) return false;
    }
    return true;
}

bool NSArray::writeToFile(const std::string& path, bool atomically) const {
    return NSPropertyListSerialization::writePropertyListToFile(this, path, atomically);
}

// Anything that is not an array casts to null and compares unequal. Equal arrays have equal
// counts, so the count works as their hash.
bool NSArray::isEqual(const NSObject* other) const { return isEqualToArray(NSCast<NSArray>(other)); }

std::string NSArray::description() const { return NSDescriptionWithIndent(this, 0); }

// Retaining changes the reference count, hence the const_cast; the caller gets the same object
// with one more reference.
NSObject* NSArray::copyWithZone(void*) const { return const_cast<NSArray*>(this)->retain(); }

NSObject* NSArray::mutableCopyWithZone(void*) const {
    return NSMake<NSMutableArray>([&](NSMutableArray* a) { return a->initWithArray(this); });
}
