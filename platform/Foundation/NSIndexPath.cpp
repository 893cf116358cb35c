/*
 * Builds index paths and gives them an order, an equality and a hash that agree, since all three
 * read the same vector. Both factories end in initWithIndexes, which fills that vector.
 */
#include "Foundation/NSIndexPath.h"

#include <string>

NS_IMPLEMENT_CLASS(NSIndexPath, NSObject)

NSIndexPath* NSIndexPath::indexPathForRow(long row, long section) {
    // The section goes first so that compare orders by section before row: row 5 of section 1 is
    // {1, 5} and precedes {2, 0}.
    return indexPathWithIndexes({section, row});
}

NSIndexPath* NSIndexPath::indexPathWithIndexes(const std::vector<long>& indexes) {
    return NSMakeAutoreleased<NSIndexPath>([&](NSIndexPath* p) { return p->initWithIndexes(indexes); });
}

bool NSIndexPath::initWithIndexes(const std::vector<long>& indexes) {
    indexes_ = indexes;
    return true;
}

NSComparisonResult NSIndexPath::compare(const NSIndexPath* other) const {
    // Null sorts before every path, even an empty one.
    if (!other) return NSOrderedDescending;
    const size_t n = std::min(indexes_.size(), other->indexes_.size());
    for (size_t i = 0; i < n; ++i) {
        if (indexes_[i] < other->indexes_[i]) return NSOrderedAscending;
        if (indexes_[i] > other->indexes_[i]) return NSOrderedDescending;
    }
    // The shared part is equal, so length decides: {1} precedes {1, 0}.
    if (indexes_.size() == other->indexes_.size()) return NSOrderedSame;
    return indexes_.size() < other->indexes_.size() ? NSOrderedAscending : NSOrderedDescending;
}

bool NSIndexPath::isEqual(const NSObject* other) const {
    const auto* p = NSCast<NSIndexPath>(other);
    return p && p->indexes_ == indexes_;
}

std::size_t NSIndexPath::hash() const {
    // Starting from the length keeps {} (0) apart from {0} (1000003).
    std::size_t h = indexes_.size();
    for (long i : indexes_) h = h * 1000003u ^ static_cast<std::size_t>(i);
    return h;
}

std::string NSIndexPath::description() const {
    std::string s = "<NSIndexPath {";
    for (size_t i = 0; i < indexes_.size(); ++i) s += (i ? ", " : "") + std::to_string(indexes_[i]);
    return s + "}>";
}

NSObject* NSIndexPath::copyWithZone(void*) const {
    auto* self = const_cast<NSIndexPath*>(this);
    self->retain();
    return self;
}
