#pragma once
// A scrolling list of rows in sections (the plain style). Only the rows that
// show have cells: the data source makes them, usually taking one the table
// set aside through dequeueReusableCellWithIdentifier, and a row scrolled
// away puts its cell back in that pool. Row, header and footer heights are
// asked once per reloadData; a row is found from a point or an offset by a
// binary search, so the cost of scrolling does not grow with the row count.
//
// Updates: inserts and deletes between beginUpdates and endUpdates (or alone)
// are checked against the data source's new counts (a reload inside the block
// names its row as it was before the block, as a delete does); a count that does not
// add up fails with an assertion naming the section and the counts, after
// the table has reloaded itself from the data source, so nothing stale is
// kept. Rows move without animation.
//
// Selection: a tap asks willSelect (nil blocks it), deselects the previous
// row and tells didSelect. Editing: setEditing shows each editable row's
// delete control; a swipe across a row that may be edited (not editing)
// shows its "Delete" button; a tap on that button commits the delete.
//
// Index: when the data source names index titles, a column of them sits on
// the right; a tap or drag on a title scrolls to the section the data source
// answers for it.
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Foundation/NSIndexPath.h"
#include "Foundation/Ref.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UITableViewIndex.h"

class UITableView;

enum UITableViewStyle { UITableViewStylePlain = 0, UITableViewStyleGrouped = 1 };

enum UITableViewScrollPosition {
    UITableViewScrollPositionNone = 0,
    UITableViewScrollPositionTop = 1,
    UITableViewScrollPositionMiddle = 2,
    UITableViewScrollPositionBottom = 3,
};

enum UITableViewRowAnimation {
    UITableViewRowAnimationFade = 0,
    UITableViewRowAnimationRight = 1,
    UITableViewRowAnimationLeft = 2,
    UITableViewRowAnimationTop = 3,
    UITableViewRowAnimationBottom = 4,
    UITableViewRowAnimationNone = 5,
    UITableViewRowAnimationMiddle = 6,
};

enum UITableViewCellSeparatorStyle {
    UITableViewCellSeparatorStyleNone = 0,
    UITableViewCellSeparatorStyleSingleLine = 1,
};

// Rows and cells are required; the rest is optional.
class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(UITableView*) { return 1; }
    virtual long tableViewNumberOfRowsInSection(UITableView* tableView, long section) = 0;
    virtual UITableViewCell* tableViewCellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) = 0;
    // "" for none.
    virtual std::string tableViewTitleForHeaderInSection(UITableView*, long) { return ""; }
    virtual std::string tableViewTitleForFooterInSection(UITableView*, long) { return ""; }
    // Empty: no index column.
    virtual std::vector<std::string> sectionIndexTitlesForTableView(UITableView*) { return {}; }
    virtual long tableViewSectionForSectionIndexTitle(UITableView*, const std::string&, long index) { return index; }
    virtual bool tableViewCanEditRowAtIndexPath(UITableView*, NSIndexPath*) { return true; }
    virtual void tableViewCommitEditingStyle(UITableView*, UITableViewCellEditingStyle, NSIndexPath*) {}
};

// Every method is optional. A height below 0 from the header and footer
// questions means "as the table decides" (its own header of a title).
class UITableViewDelegate : public UIScrollViewDelegate {
public:
    virtual float tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath);
    virtual float tableViewHeightForHeaderInSection(UITableView*, long) { return -1; }
    virtual float tableViewHeightForFooterInSection(UITableView*, long) { return -1; }
    virtual UIView* tableViewViewForHeaderInSection(UITableView*, long) { return nullptr; }
    virtual UIView* tableViewViewForFooterInSection(UITableView*, long) { return nullptr; }
    // Answers the row to select instead, or nullptr to select nothing.
    virtual NSIndexPath* tableViewWillSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) { return indexPath; }
    virtual void tableViewDidSelectRowAtIndexPath(UITableView*, NSIndexPath*) {}
    virtual void tableViewDidDeselectRowAtIndexPath(UITableView*, NSIndexPath*) {}
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(UITableView*, NSIndexPath*) {}
    virtual void tableViewWillDisplayCell(UITableView*, UITableViewCell*, NSIndexPath*) {}
    virtual UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(UITableView*, NSIndexPath*) {
        return UITableViewCellEditingStyleDelete;
    }
    virtual std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(UITableView*, NSIndexPath*) {
        return "Delete";
    }
};

class UITableView : public UIScrollView {
    NS_CLASS(UITableView, UIScrollView)

    static constexpr float kHeaderHeight = 22;
    static constexpr float kIndexWidth = 30;

    bool initWithFrame(CGRect frame) override { return initWithFrame(frame, UITableViewStylePlain); }
    // From a layout file: also style ("plain", the default, or "grouped"), rowHeight,
    // separatorStyle ("none", "singleLine").
    bool initWithCoder(NSCoder* coder) override;
    virtual bool initWithFrame(CGRect frame, UITableViewStyle style);
    ~UITableView() override;

    UITableViewStyle style() const { return style_; }
    UITableViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(UITableViewDataSource* dataSource);
    UITableViewDelegate* delegate() const { return tableDelegate_; }
    // Also the scroll view's delegate.
    void setDelegate(UITableViewDelegate* delegate);

    float rowHeight() const { return rowHeight_; }
    void setRowHeight(float height);
    float sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(float h) { sectionHeaderHeight_ = h; }
    float sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(float h) { sectionFooterHeight_ = h; }
    UITableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(UITableViewCellSeparatorStyle style);
    UIColor* separatorColor() const { return separatorColor_.get(); }
    void setSeparatorColor(UIColor* color);
    UIView* tableHeaderView() const { return tableHeaderView_.get(); }
    void setTableHeaderView(UIView* view);
    UIView* tableFooterView() const { return tableFooterView_.get(); }
    void setTableFooterView(UIView* view);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool allows) { allowsSelectionDuringEditing_ = allows; }

    void reloadData();
    long numberOfSections() const { return static_cast<long>(sections_.size()); }
    // 0 for a section that does not exist.
    long numberOfRowsInSection(long section) const;

    // A cell set aside under the identifier (prepareForReuse called), or nullptr.
    UITableViewCell* dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The cell showing a row, nullptr when the row does not show.
    UITableViewCell* cellForRowAtIndexPath(NSIndexPath* indexPath) const;
    // nullptr when the cell shows no row.
    NSIndexPath* indexPathForCell(const UITableViewCell* cell) const;
    // nullptr when no row is there (content coordinates).
    NSIndexPath* indexPathForRowAtPoint(CGPoint point) const;
    // Top first.
    std::vector<UITableViewCell*> visibleCells() const;
    std::vector<NSIndexPath*> indexPathsForVisibleRows() const;
    // Content coordinates. A path past the end of its section fails an assertion.
    CGRect rectForRowAtIndexPath(NSIndexPath* indexPath) const;
    CGRect rectForSection(long section) const;
    CGRect rectForHeaderInSection(long section) const;
    CGRect rectForFooterInSection(long section) const;
    void scrollToRowAtIndexPath(NSIndexPath* indexPath, UITableViewScrollPosition position, bool animated);
    // The cells that exist now: the visible ones and those set aside.
    size_t cellCount() const;

    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<NSIndexPath*>& paths, UITableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<NSIndexPath*>& paths, UITableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<NSIndexPath*>& paths, UITableViewRowAnimation animation);

    NSIndexPath* indexPathForSelectedRow() const { return selected_.get(); }
    void selectRowAtIndexPath(NSIndexPath* indexPath, bool animated, UITableViewScrollPosition position);
    void deselectRowAtIndexPath(NSIndexPath* indexPath, bool animated);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    void setEditing(bool editing, bool animated);

    // The index column (nullptr without titles).
    UITableViewIndex* indexView() const { return index_.get(); }
    // What a tap on the index's title at `index` does.
    void indexTitleSelected(long index);

    // From the cells.
    void cellTouchBegan(UITableViewCell* cell);
    void cellTouchCancelled(UITableViewCell* cell);
    void cellTapped(UITableViewCell* cell);
    void cellSwiped(UITableViewCell* cell);
    void cellEditingControlTapped(UITableViewCell* cell);
    void cellDeleteConfirmed(UITableViewCell* cell);
    void cellAccessoryTapped(UITableViewCell* cell);

    void layoutSubviews() override;

protected:
    void contentOffsetDidChange() override;

private:
    struct Section {
        float headerHeight = 0, footerHeight = 0;
        float top = 0;                 // content y of the header's top
        std::vector<float> rowTops;    // content y of each row, relative to the section's rows' top
        float rowsHeight = 0;
        long rows = 0;
        std::string headerTitle, footerTitle;
        float height() const { return headerHeight + rowsHeight + footerHeight; }
    };
    struct PathKey {
        long section, row;
        bool operator<(const PathKey& o) const { return section != o.section ? section < o.section : row < o.row; }
        bool operator==(const PathKey& o) const { return section == o.section && row == o.row; }
    };
    // Deletes and reloads name rows as they were before the update block,
    // inserts name rows as they are after it.
    enum class Change { Insert, Delete, Reload };
    struct Update {
        Change change;
        PathKey path;
    };

    void computeGeometry();
    // Asks the data source and the delegate for the counts and heights.
    void reloadGeometry();
    void layoutTableViews();
    // Places the cells, headers and the index for the present bounds.
    void tile();
    void enqueue(UITableViewCell* cell);
    void dropAllCells();
    UITableViewCell* makeCell(PathKey path);
    void placeHeaders(float top, float bottom);
    void placeIndex();
    bool validPath(const NSIndexPath* path) const;
    void assertValidPath(const NSIndexPath* path, const char* function) const;
    CGRect rowRect(PathKey path) const;
    // The path of a row at a content y, or {-1,-1}.
    PathKey pathAtY(float y) const;
    PathKey keyForCell(const UITableViewCell* cell) const;
    void applyUpdates();
    void dismissDeleteConfirmation();
    void updateCellEditing(UITableViewCell* cell, PathKey path, bool animated);
    float clampHeight(float h) const;
    // The pressed row's cell takes the highlight where it shows.
    void showPress();
    void endPress();

    UITableViewStyle style_ = UITableViewStylePlain;
    UITableViewDataSource* dataSource_ = nullptr;
    UITableViewDelegate* tableDelegate_ = nullptr;
    float rowHeight_ = UITableViewCell::kDefaultHeight;
    float sectionHeaderHeight_ = kHeaderHeight;
    float sectionFooterHeight_ = kHeaderHeight;
    UITableViewCellSeparatorStyle separatorStyle_ = UITableViewCellSeparatorStyleSingleLine;
    Ref<UIColor> separatorColor_;
    Ref<UIView> tableHeaderView_, tableFooterView_;
    bool allowsSelection_ = true;
    bool allowsSelectionDuringEditing_ = false;
    bool editing_ = false;

    std::vector<Section> sections_;
    float sectionsTop_ = 0;
    bool needsReload_ = true;
    std::map<PathKey, Ref<UITableViewCell>> visible_;
    std::unordered_map<std::string, std::vector<Ref<UITableViewCell>>> reusable_;
    std::map<long, Ref<UIView>> headers_, footers_;
    Ref<NSIndexPath> selected_;
    // The cell showing a resting finger's highlight. A reload or an update
    // while the finger rests may give its row another cell: the press keeps
    // the cell that hears the lift and the row it chose, moved as rows move.
    Ref<UITableViewCell> highlighted_;
    struct Press {
        Ref<UITableViewCell> touched;
        PathKey row{-1, -1};
    } press_;
    Ref<UITableViewCell> confirming_;  // the cell showing its delete button
    Ref<UITableViewIndex> index_;
    std::vector<std::string> indexTitles_;
    int updateDepth_ = 0;
    std::vector<Update> updates_;
    std::vector<long> countsBefore_;
    bool tiling_ = false;
};
