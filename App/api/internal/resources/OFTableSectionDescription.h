#pragma once
// One section of a list: a title, an identifier and the page of resources it
// shows. Loading more pages merges them into the section without repeating
// what it already shows. On screen a section is an optional leading cell,
// either ready-made static cells or the page's resources (each with an
// optional open row below it), and an optional trailing cell.
#include <string>
#include <vector>

#include "OFTableRowKind.h"

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSArray;
class NSMutableArray;
class OFPaginatedSeries;
class UIView;

class OFTableSectionDescription : public NSObject {
    NS_CLASS(OFTableSectionDescription, NSObject)

    // Autoreleased.
    static OFTableSectionDescription* sectionWithTitle(const std::string& title, OFPaginatedSeries* page);
    // Static cells, no page (autoreleased).
    static OFTableSectionDescription* sectionWithTitleAndStaticCells(const std::string& title, NSArray* cells);
    // A page of one object (autoreleased).
    static OFTableSectionDescription* sectionWithTitleAndCell(const std::string& title, NSObject* object);
    bool initWithTitle(const std::string& title, OFPaginatedSeries* page);

    const std::string& title() const { return mTitle; }
    void setTitle(const std::string& title) { mTitle = title; }
    const std::string& identifier() const { return mIdentifier; }
    void setIdentifier(const std::string& identifier) { mIdentifier = identifier; }
    OFPaginatedSeries* page() const { return mPage; }
    // A new page closes every open row.
    void setPage(OFPaginatedSeries* page);

    // Loader names of the cells before and after the rows; empty: none.
    const std::string& leadingCellName() const { return mLeadingCellName; }
    void setLeadingCellName(const std::string& name) { mLeadingCellName = name; }
    const std::string& trailingCellName() const { return mTrailingCellName; }
    void setTrailingCellName(const std::string& name) { mTrailingCellName = name; }
    bool hasLeadingCell() const { return !mLeadingCellName.empty(); }
    bool hasTrailingCell() const { return !mTrailingCellName.empty(); }
    UIView* headerView() const { return mHeaderView; }
    void setHeaderView(UIView* view);
    UIView* footerView() const { return mFooterView; }
    void setFooterView(UIView* view);
    NSMutableArray* staticCells() const { return mStaticCells; }
    void setStaticCells(NSMutableArray* cells);
    unsigned staticCellCount() const;
    // One entry per page object: whether the row below it is open.
    const std::vector<bool>& expandedViews() const { return mExpandedViews; }
    bool isExpandedView(unsigned index) const { return index < mExpandedViews.size() && mExpandedViews[index]; }
    void setExpandedView(unsigned index, bool open);
    // Drops the entry of a page object taken out of the page.
    void removeExpandedView(unsigned index);

    // Adds closed entries until there is one per page object (never removes).
    void matchupExpandedViews();
    // n plus the leading and trailing cells and the open rows.
    unsigned _countWithAssumption(unsigned n) const;
    // The rows on screen.
    unsigned countPageItems() const;
    // The rows of the whole server list (the page header's total).
    unsigned countEntireItemSet() const;
    bool isRowFirstObject(unsigned row) const;
    bool isRowLastObject(unsigned row) const;
    // The kind of a table row of this section and the index that goes with it.
    OFTableRowData gatherDataForRow(unsigned row);
    // Diagnostics: logs each row's kind and index for rows 0..n-1.
    void runTestLength(unsigned n);

    // Merges the other section's page into this one and answers how many
    // resources were added: all of its page when this section has none;
    // otherwise the new ones (arrayWithoutDuplicates), prepended or appended,
    // and the other page's header.
    unsigned addContentsOfSectionWhereUnique(const OFTableSectionDescription* other, bool areSortedDescending,
                                             bool shouldPrependContents);
    // The other section's resources not shown here yet (autoreleased). Ids
    // compare as 64-bit numbers; resources without id always pass; the first
    // one already shown ends the scan, dropping it and all after it.
    NSMutableArray* arrayWithoutDuplicates(const OFTableSectionDescription* other, bool areSortedDescending) const;

    ~OFTableSectionDescription() override;

private:
    std::string mTitle;
    std::string mIdentifier;
    Ref<OFPaginatedSeries> mPage;
    std::string mLeadingCellName;
    std::string mTrailingCellName;
    Ref<UIView> mHeaderView;
    Ref<UIView> mFooterView;
    Ref<NSMutableArray> mStaticCells;
    std::vector<bool> mExpandedViews;
    // How many entries are open: with none, a row's kind is found at once
    // instead of by a walk over the page.
    unsigned mOpenCount = 0;
};
