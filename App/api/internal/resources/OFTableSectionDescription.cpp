/*
 * Maps the rows of a list section to the objects behind them and merges newly loaded pages into
 * it. Rows are not stored: the counting methods and gatherDataForRow derive them from the page,
 * the static cells, the two cell names and the open flags. mExpandedViews runs parallel to the
 * page's objects, and mOpenCount is the number of true entries in it. The page can grow without
 * telling the section, so setExpandedView and gatherDataForRow first call matchupExpandedViews to
 * catch up.
 */
#include "OFTableSectionDescription.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSStringUtilities.h"
#include "OFPaginatedSeries.h"
#include "OFPaginatedSeriesHeader.h"
#include "OFResource.h"
#include "UIKit/UIView.h"

NS_IMPLEMENT_CLASS(OFTableSectionDescription, NSObject)

OFTableSectionDescription::~OFTableSectionDescription() = default;

OFTableSectionDescription* OFTableSectionDescription::sectionWithTitle(const std::string& title,
                                                                       OFPaginatedSeries* page) {
    return NSMakeAutoreleased<OFTableSectionDescription>(
        [&](OFTableSectionDescription* s) { return s->initWithTitle(title, page); });
}

OFTableSectionDescription* OFTableSectionDescription::sectionWithTitleAndStaticCells(const std::string& title,
                                                                                     NSArray* cells) {
    OFTableSectionDescription* section = sectionWithTitle(title, nullptr);
    // Copies the cells, so later changes to the caller's array don't reach the section; null gives
    // an empty array.
    NSMutableArray* copy = NSMutableArray::array();
    if (cells) copy->addObjectsFromArray(cells);
    section->setStaticCells(copy);
    return section;
}

OFTableSectionDescription* OFTableSectionDescription::sectionWithTitleAndCell(const std::string& title,
                                                                              NSObject* object) {
    return sectionWithTitle(title, OFPaginatedSeries::paginatedSeriesWithObject(object));
}

bool OFTableSectionDescription::initWithTitle(const std::string& title, OFPaginatedSeries* page) {
    mTitle = title;
    setPage(page);
    return true;
}

void OFTableSectionDescription::setPage(OFPaginatedSeries* page) {
    mPage = page;
    // The flags belong to the old page's objects and the counter to the flags, so both are reset
    // together. A leftover counter would add rows that no object has.
    mExpandedViews.clear();
    mOpenCount = 0;
    mExpandedViews.reserve(page ? page->count() : 0);
    matchupExpandedViews();
}

void OFTableSectionDescription::setHeaderView(UIView* view) { mHeaderView = view; }
void OFTableSectionDescription::setFooterView(UIView* view) { mFooterView = view; }
void OFTableSectionDescription::setStaticCells(NSMutableArray* cells) { mStaticCells = cells; }

void OFTableSectionDescription::setExpandedView(unsigned index, bool open) {
    matchupExpandedViews();
    // Asking for the state a row already has must stop here: opening an open row again would count
    // it twice and inflate the row counts.
    if (index >= mExpandedViews.size() || mExpandedViews[index] == open) return;
    mExpandedViews[index] = open;
    if (open)
        ++mOpenCount;
    else
        --mOpenCount;
}

void OFTableSectionDescription::removeExpandedView(unsigned index) {
    if (index >= mExpandedViews.size()) return;
    // The counter is adjusted while the flag still exists. Erasing moves the later flags down by
    // one, in step with the objects behind the removed one.
    if (mExpandedViews[index]) --mOpenCount;
    mExpandedViews.erase(mExpandedViews.begin() + index);
}

unsigned OFTableSectionDescription::staticCellCount() const { return mStaticCells ? mStaticCells->count() : 0; }

void OFTableSectionDescription::matchupExpandedViews() {
    unsigned count = mPage ? mPage->count() : 0;
    while (mExpandedViews.size() < count) mExpandedViews.push_back(false);
}

unsigned OFTableSectionDescription::_countWithAssumption(unsigned n) const {
    unsigned count = n + mOpenCount;
    if (hasLeadingCell()) ++count;
    if (hasTrailingCell()) ++count;
    return count;
}

unsigned OFTableSectionDescription::countPageItems() const {
    return _countWithAssumption((mPage ? mPage->count() : 0) + staticCellCount());
}

unsigned OFTableSectionDescription::countEntireItemSet() const {
    OFPaginatedSeriesHeader* header = mPage ? mPage->header() : nullptr;
    // A header claiming fewer objects than are shown (or a negative count)
    // must not shrink the list below what it holds.
    int total = header ? header->totalObjects() : 0;
    unsigned shown = mPage ? mPage->count() : 0;
    // Clamped before the cast, since -1 as unsigned would become a huge count. With 20 objects
    // shown, a total of 50 gives 50 and a total of -1 gives 20.
    unsigned n = total > 0 ? static_cast<unsigned>(total) : 0;
    return _countWithAssumption(n < shown ? shown : n);
}

bool OFTableSectionDescription::isRowFirstObject(unsigned row) const { return row == (hasLeadingCell() ? 1u : 0u); }

bool OFTableSectionDescription::isRowLastObject(unsigned row) const {
    // Signed, so that a section without rows gives -1, which no row equals, instead of wrapping.
    // With 10 objects, both extra cells and nothing open, the count is 12 and the last object is
    // row 10.
    long last = static_cast<long>(countEntireItemSet()) - 1 - (hasTrailingCell() ? 1 : 0);
    return static_cast<long>(row) == last;
}

OFTableRowData OFTableSectionDescription::gatherDataForRow(unsigned row) {
    matchupExpandedViews();
    unsigned r = row;
    if (hasLeadingCell()) {
        if (row == 0) return {0, OFTableRowKindLeadingCell};
        r = row - 1;
    }
    if (r < staticCellCount()) return {r, OFTableRowKindStaticCell};
    unsigned count = mPage ? mPage->count() : 0;
    if (mOpenCount == 0) {
        if (r < count) return {r, OFTableRowKindResource};
        if (r == count && hasTrailingCell()) return {count, OFTableRowKindTrailingCell};
        return {count, OFTableRowKindPastTheEnd};
    }
    unsigned i = 0;
    // Each pass uses up the rows of one object: one, or two if it is open. An open object with r
    // at 1 returns, so the second subtraction can't wrap below zero. With object 0 open and no
    // leading cell, row 1 is the expanded view of 0, and row 2 leaves r at 0 and i at 1, which is
    // resource 1.
    while (r != 0) {
        if (i >= count) break;
        bool open = mExpandedViews[i];
        if (open && r - 1 == 0) return {i, OFTableRowKindExpandedView};
        r -= 1;
        if (open) r -= 1;
        ++i;
    }
    if (i < count) return {i, OFTableRowKindResource};
    // Here r is 0 just for the row directly after the last object; a remainder means a row further
    // down.
    if (hasTrailingCell() && r == 0) return {i, OFTableRowKindTrailingCell};
    return {i, OFTableRowKindPastTheEnd};
}

void OFTableSectionDescription::runTestLength(unsigned n) {
    for (unsigned row = 0; row < n; ++row) {
        OFTableRowData data = gatherDataForRow(row);
        NSLog("Row %d is type %d  dataRow %d", static_cast<int>(row), static_cast<int>(data.kind),
              static_cast<int>(data.index));
    }
}

namespace {
long long idOf(NSObject* object) {
    auto* resource = dynamic_cast<OFResource*>(object);
    return resource ? NSStr::longLongValue(resource->resourceId()) : 0;
}
}  // namespace

NSMutableArray* OFTableSectionDescription::arrayWithoutDuplicates(const OFTableSectionDescription* other,
                                                                  bool areSortedDescending) const {
    NSMutableArray* kept = NSMutableArray::array();
    if (!other || !other->page()) return kept;
    for (NSObject* candidate : *other->page()->objects()) {
        long long newId = idOf(candidate);
        if (newId != 0 && mPage) {
            for (NSObject* shown : *mPage->objects()) {
                long long shownId = idOf(shown);
                // In a descending list the later ids are smaller still, so the candidate can't
                // follow: for 8 against 9, 7, 5 the search stops at 7 and 8 is kept. The flag must
                // match this page's order, or a duplicate further down is missed.
                if (areSortedDescending && shownId < newId) break;
                if (shownId == newId) return kept;
            }
        }
        kept->addObject(candidate);
    }
    return kept;
}

unsigned OFTableSectionDescription::addContentsOfSectionWhereUnique(const OFTableSectionDescription* other,
                                                                    bool areSortedDescending,
                                                                    bool shouldPrependContents) {
    if (!other) return 0;
    if (!mPage) {
        setPage(other->page());
        return mPage ? mPage->count() : 0;
    }
    NSMutableArray* added = arrayWithoutDuplicates(other, areSortedDescending);
    // Counted before the prepend branch appends the old objects to the same array, which would
    // make the answer too large.
    unsigned count = added->count();
    if (count == 0) return 0;
    if (shouldPrependContents) {
        added->addObjectsFromArray(mPage->objects());
        mPage->setObjects(added);
    } else {
        mPage->objects()->addObjectsFromArray(added);
    }
    // The newly loaded header carries the total that countEntireItemSet reads. When nothing was
    // added, the method has already returned and the old header stays.
    mPage->setHeader(other->page() ? other->page()->header() : nullptr);
    return count;
}
