#pragma once
// A path of indexes into nested lists; tables use two of them, the section
// and the row in it. Immutable; equal paths compare equal and hash alike, so
// paths can key dictionaries and sets.
#include <cstddef>
#include <vector>

#include "Foundation/NSComparisonResult.h"
#include "Foundation/NSObject.h"

class NSIndexPath : public NSObject {
    NS_CLASS(NSIndexPath, NSObject)

    // Autoreleased.
    static NSIndexPath* indexPathForRow(long row, long section);
    static NSIndexPath* indexPathWithIndexes(const std::vector<long>& indexes);
    bool initWithIndexes(const std::vector<long>& indexes);

    // The first index (0 for an empty path) and the second (0 when shorter).
    long section() const { return indexAtPosition(0); }
    long row() const { return indexAtPosition(1); }
    size_t length() const { return indexes_.size(); }
    // 0 past the end.
    long indexAtPosition(size_t position) const {
        return position < indexes_.size() ? indexes_[position] : 0;
    }
    const std::vector<long>& indexes() const { return indexes_; }

    // Index by index; a path that is a prefix of the other comes first.
    NSComparisonResult compare(const NSIndexPath* other) const;
    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override;
    std::string description() const override;
    // Immutable: a copy is the same object, retained.
    NSObject* copyWithZone(void* zone) const override;

private:
    std::vector<long> indexes_;
};
