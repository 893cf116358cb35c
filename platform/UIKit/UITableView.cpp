/*
 * Shows sections of rows in a scroll view while placing cells only for the rows in sight.
 * reloadGeometry reads counts, titles and heights from the data source and delegate,
 * computeGeometry stacks the sections, and tile then brings visible_ into line with the bounds,
 * passing cells through the reusable_ pool. Changing the data source, delegate or row height only
 * sets needsReload_, and the next layout does the reload. Row updates are queued between
 * beginUpdates and endUpdates, checked against the earlier row counts and applied by moving cells,
 * selection and press to their new rows. Cells report touches back to the table, which owns the
 * selection, the highlight and the delete confirmation.
 */
#include "UIKit/UITableView.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINibCoder.h"
#include "UIKit/UITableViewIndex.h"

NS_IMPLEMENT_CLASS(UITableView, UIScrollView)

float UITableViewDelegate::tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath*) {
    // A delegate that does not override this gives each row the table's common height.
    return tableView ? tableView->rowHeight() : UITableViewCell::kDefaultHeight;
}

bool UITableView::initWithFrame(CGRect frame, UITableViewStyle style) {
    if (!UIScrollView::initWithFrame(frame)) return false;
    style_ = style;
    setBackgroundColor(UIColor::whiteColor());
    setAlwaysBounceVertical(true);
    return true;
}

UITableView::~UITableView() {
    // Cells and the index can outlive the table when others hold them, so their back pointers are
    // cleared here. The touched cell needs its own line: enqueue can leave it in neither map while
    // its pointer to the table is still set.
    if (press_.touched) press_.touched->setTableView(nullptr);
    for (auto& [k, cell] : visible_) cell->setTableView(nullptr);
    for (auto& [id, cells] : reusable_)
        for (auto& cell : cells) cell->setTableView(nullptr);
    if (index_) index_->setTableView(nullptr);
}

void UITableView::setDataSource(UITableViewDataSource* dataSource) {
    dataSource_ = dataSource;
    // The reload waits for the next layout, so several such setters in a row cost one reload.
    // Until then the old geometry stays in place.
    needsReload_ = true;
    setNeedsLayout();
}

void UITableView::setDelegate(UITableViewDelegate* delegate) {
    tableDelegate_ = delegate;
    // The base class holds its own delegate for scrolling, so the same object is given to both.
    UIScrollView::setDelegate(delegate);
    needsReload_ = true;
    setNeedsLayout();
}

void UITableView::setRowHeight(float height) {
    rowHeight_ = clampHeight(height);
    needsReload_ = true;
    setNeedsLayout();
}

void UITableView::setSeparatorStyle(UITableViewCellSeparatorStyle style) {
    separatorStyle_ = style;
    for (auto& [k, cell] : visible_) cell->setSeparator(style == UITableViewCellSeparatorStyleSingleLine, separatorColor_.get());
}

void UITableView::setSeparatorColor(UIColor* color) {
    separatorColor_ = color;
    // Setting the same style again is what hands the new colour to the cells already showing.
    setSeparatorStyle(separatorStyle_);
}

void UITableView::setTableHeaderView(UIView* view) {
    if (view == tableHeaderView_.get()) return;
    // The old view is removed only if it still sits in this table, as its owner may have moved it
    // to another parent meanwhile.
    if (tableHeaderView_ && tableHeaderView_->superview() == this) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = view;
    if (view) addSubview(view);
    // The sections start below this view, so their tops have to be worked out again before tile
    // reads them.
    computeGeometry();
    tile();
}

void UITableView::setTableFooterView(UIView* view) {
    if (view == tableFooterView_.get()) return;
    if (tableFooterView_ && tableFooterView_->superview() == this) tableFooterView_->removeFromSuperview();
    tableFooterView_ = view;
    if (view) addSubview(view);
    computeGeometry();
    tile();
}

// Heights pass through here before they enter the geometry, because a single infinite or NaN
// height would spoil the position of everything below it.
float UITableView::clampHeight(float h) const {
    // A negative (or not a number) height is drawn as nothing.
    return std::isfinite(h) && h > 0 ? h : 0;
}

// --- geometry ------------------------------------------------------------------------

void UITableView::computeGeometry() {
    // Adds up the tops from heights that are already known, without asking the data source. With a
    // table header of 50 and a first section of a 20-point header and three rows of 44, that
    // section's top is 50 and the next one's is 50 + 152 = 202.
    const float width = bounds().size.width;
    float y = 0;
    if (tableHeaderView_) y += clampHeight(tableHeaderView_->frame().size.height);
    sectionsTop_ = y;
    for (long s = 0; s < static_cast<long>(sections_.size()); ++s) {
        Section& sec = sections_[static_cast<size_t>(s)];
        sec.top = y;
        y += sec.height();
    }
    if (tableFooterView_) y += clampHeight(tableFooterView_->frame().size.height);
    setContentSize(CGSizeMake(width, y));
}

void UITableView::reloadData() {
    // Cleared first, since methods that reload on demand may be called from the data source or
    // delegate during this reload and would start another.
    needsReload_ = false;
    dismissDeleteConfirmation();
    // The cells go back to the pool before tile asks for rows, so the data source can dequeue
    // them. It also empties visible_ before the sections its keys refer to are replaced.
    dropAllCells();
    reloadGeometry();
    // The selection is kept by position, not by content: if the path still exists it stays
    // selected whatever the row now shows.
    if (selected_ && !validPath(selected_.get())) selected_ = nullptr;
    // Rows the data source still has keep a finger resting on them.
    if (press_.touched &&
        (press_.row.section >= numberOfSections() || press_.row.row >= numberOfRowsInSection(press_.row.section)))
        endPress();
    tile();
}

void UITableView::reloadGeometry() {
    // Header and footer views are thrown away because their titles or the delegate's views may
    // differ now; placeHeaders makes them again when they come into sight.
    for (auto& [s, v] : headers_) v->removeFromSuperview();
    for (auto& [s, v] : footers_) v->removeFromSuperview();
    headers_.clear();
    footers_.clear();
    sections_.clear();
    if (dataSource_) {
        // A negative count is taken as zero here and for the rows, since it would otherwise become
        // a huge size in resize.
        const long count = std::max(0L, dataSource_->numberOfSectionsInTableView(this));
        sections_.resize(static_cast<size_t>(count));
        for (long s = 0; s < count; ++s) {
            Section& sec = sections_[static_cast<size_t>(s)];
            sec.rows = std::max(0L, dataSource_->tableViewNumberOfRowsInSection(this, s));
            sec.headerTitle = dataSource_->tableViewTitleForHeaderInSection(this, s);
            sec.footerTitle = dataSource_->tableViewTitleForFooterInSection(this, s);
            // A negative height, from the delegate or for want of one, means the default: the
            // table's header height if there is a title and nothing if there is none. An answer of
            // 0 hides the header even when it has a title. Footers follow the same rule.
            float h = tableDelegate_ ? tableDelegate_->tableViewHeightForHeaderInSection(this, s) : -1;
            if (h < 0) h = sec.headerTitle.empty() ? 0 : sectionHeaderHeight_;
            sec.headerHeight = clampHeight(h);
            float f = tableDelegate_ ? tableDelegate_->tableViewHeightForFooterInSection(this, s) : -1;
            if (f < 0) f = sec.footerTitle.empty() ? 0 : sectionFooterHeight_;
            sec.footerHeight = clampHeight(f);
            sec.rowTops.resize(static_cast<size_t>(sec.rows));
            // Row tops count from the section's first row, not from the table's top, so a shift
            // above the section changes only its top. Heights of 44, 0 and 60 give tops 0, 44 and
            // 44 and a rowsHeight of 104.
            float y = 0;
            for (long r = 0; r < sec.rows; ++r) {
                sec.rowTops[static_cast<size_t>(r)] = y;
                const float rh = tableDelegate_
                                     ? tableDelegate_->tableViewHeightForRowAtIndexPath(this, NSIndexPath::indexPathForRow(r, s))
                                     : rowHeight_;
                y += clampHeight(rh);
            }
            sec.rowsHeight = y;
        }
        indexTitles_ = dataSource_->sectionIndexTitlesForTableView(this);
    } else {
        indexTitles_.clear();
    }
    computeGeometry();
    // The offset stays inside the new content.
    const CGPoint off = contentOffset();
    const CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    // The upper limit is raised to the lower one where content is smaller than the view, because
    // std::clamp needs its limits in order.
    const CGPoint clamped = CGPointMake(std::clamp(off.x, lo.x, std::max(lo.x, hi.x)), std::clamp(off.y, lo.y, std::max(lo.y, hi.y)));
    // During a drag or a deceleration the scroll view is moving the offset itself, so it is not
    // corrected here.
    if (!isDragging() && !isDecelerating() && !CGPointEqualToPoint(clamped, off)) {
        tiling_ = true;  // the caller tiles once the offset is settled
        setContentOffset(clamped);
        tiling_ = false;
    }
}

long UITableView::numberOfRowsInSection(long section) const {
    // A section out of range counts as having no rows, which lets callers test a row without
    // testing the section first.
    if (section < 0 || section >= static_cast<long>(sections_.size())) return 0;
    return sections_[static_cast<size_t>(section)].rows;
}

bool UITableView::validPath(const NSIndexPath* path) const {
    return path && path->length() >= 2 && path->section() >= 0 && path->section() < numberOfSections() &&
           path->row() >= 0 && path->row() < numberOfRowsInSection(path->section());
}

void UITableView::assertValidPath(const NSIndexPath* path, const char* function) const {
    // This test comes first because the next message reads the path.
    NSAssert(path != nullptr, "%s: no index path", function);
    NSAssert(validPath(path), "%s: invalid index path: row %ld of section %ld, where the table has %ld sections and that section %ld rows",
             function, path->row(), path->section(), numberOfSections(), numberOfRowsInSection(path->section()));
}

CGRect UITableView::rowRect(PathKey p) const {
    // The path must be in range, as nothing is checked here; tile drops stale keys before it asks.
    const Section& sec = sections_[static_cast<size_t>(p.section)];
    const float top = sec.top + sec.headerHeight + sec.rowTops[static_cast<size_t>(p.row)];
    // The bottom is taken from the next row's top and not from this row's height, so neighbouring
    // rows share exactly the same edge.
    const float bottom = p.row + 1 < sec.rows ? sec.top + sec.headerHeight + sec.rowTops[static_cast<size_t>(p.row + 1)]
                                              : sec.top + sec.headerHeight + sec.rowsHeight;
    return CGRectMake(0, top, bounds().size.width, bottom - top);
}

CGRect UITableView::rectForRowAtIndexPath(NSIndexPath* indexPath) const {
    assertValidPath(indexPath, "rectForRowAtIndexPath");
    return rowRect({indexPath->section(), indexPath->row()});
}

CGRect UITableView::rectForSection(long section) const {
    // A bad section gives an empty rectangle, whereas a bad row path in rectForRowAtIndexPath is
    // an assertion failure.
    if (section < 0 || section >= numberOfSections()) return CGRectZero;
    const Section& sec = sections_[static_cast<size_t>(section)];
    return CGRectMake(0, sec.top, bounds().size.width, sec.height());
}

CGRect UITableView::rectForHeaderInSection(long section) const {
    if (section < 0 || section >= numberOfSections()) return CGRectZero;
    const Section& sec = sections_[static_cast<size_t>(section)];
    return CGRectMake(0, sec.top, bounds().size.width, sec.headerHeight);
}

CGRect UITableView::rectForFooterInSection(long section) const {
    if (section < 0 || section >= numberOfSections()) return CGRectZero;
    const Section& sec = sections_[static_cast<size_t>(section)];
    return CGRectMake(0, sec.top + sec.headerHeight + sec.rowsHeight, bounds().size.width, sec.footerHeight);
}

UITableView::PathKey UITableView::pathAtY(float y) const {
    // The last section starting at or above y, then the last row starting at or above it.
    auto it = std::upper_bound(sections_.begin(), sections_.end(), y,
                               [](float v, const Section& s) { return v < s.top; });
    // The search finds the first section that starts after y, and the one before it is wanted.
    // With tops 0, 150 and 300, a y of 200 finds the third and steps back to the second; a y above
    // the first section has none.
    if (it == sections_.begin()) return {-1, -1};
    --it;
    const long s = it - sections_.begin();
    const float local = y - it->top - it->headerHeight;
    // A point in the header, in the footer or below the rows belongs to no row. The section of -1
    // is the mark for this that callers test.
    if (local < 0 || local >= it->rowsHeight || it->rows == 0) return {-1, -1};
    // With row tops 0, 44 and 44, a local y of 50 runs past all three and steps back to row 2,
    // passing over row 1, which has no height.
    auto r = std::upper_bound(it->rowTops.begin(), it->rowTops.end(), local);
    if (r == it->rowTops.begin()) return {-1, -1};
    long row = (r - it->rowTops.begin()) - 1;
    // Rows of no height take no point: the one below the point is the one drawn there.
    return {s, row};
}

NSIndexPath* UITableView::indexPathForRowAtPoint(CGPoint point) const {
    if (point.x < 0 || point.x >= bounds().size.width) return nullptr;
    const PathKey k = pathAtY(point.y);
    if (k.section < 0) return nullptr;
    return NSIndexPath::indexPathForRow(k.row, k.section);
}

// --- cells ---------------------------------------------------------------------------

size_t UITableView::cellCount() const {
    size_t n = visible_.size();
    for (const auto& [id, cells] : reusable_) n += cells.size();
    return n;
}

UITableViewCell* UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = reusable_.find(identifier);
    if (it == reusable_.end() || it->second.empty()) return nullptr;
    // This reference keeps the cell alive once the pool has let go of it.
    Ref<UITableViewCell> cell = it->second.back();
    it->second.pop_back();
    // The table takes it back when the data source hands it over for a row.
    cell->setTableView(nullptr);
    cell->prepareForReuse();
    // Handed out as the data source would make it: owned by the caller's pool.
    return NSAutorelease(NSRetain(cell.get()));
}

void UITableView::enqueue(UITableViewCell* cell) {
    // The cell may be held by nothing else once it leaves its superview and the table's own
    // references, so it is kept alive to the end of the call.
    Ref<UITableViewCell> keep(cell);
    if (cell == highlighted_.get()) {
        // The highlight is taken off before the cell is pooled; otherwise it would turn up lit on
        // another row.
        highlighted_ = nullptr;
        cell->setHighlighted(false, false);
    }
    if (cell == confirming_.get()) dismissDeleteConfirmation();
    cell->removeFromSuperview();
    // Without an identifier a cell can never be dequeued, so it is let go instead of pooled.
    if (cell->reuseIdentifier().empty()) {
        // The cell a finger rests on still hears its lift for the table.
        if (cell != press_.touched.get()) cell->setTableView(nullptr);
        return;
    }
    reusable_[cell->reuseIdentifier()].emplace_back(cell);
}

void UITableView::dropAllCells() {
    // The map is emptied before any cell is handled, so code reached from enqueue cannot change
    // the map being walked.
    auto cells = std::move(visible_);
    visible_.clear();
    for (auto& [k, cell] : cells) enqueue(cell.get());
}

UITableViewCell* UITableView::makeCell(PathKey path) {
    NSIndexPath* indexPath = NSIndexPath::indexPathForRow(path.row, path.section);
    // The data source must be set, which tile ensures. It may dequeue a pooled cell here or make a
    // new one.
    UITableViewCell* cell = dataSource_->tableViewCellForRowAtIndexPath(this, indexPath);
    NSAssert(cell != nullptr, "the data source answered no cell for row %ld of section %ld", path.row, path.section);
    // A dequeued cell had its table pointer cleared, so it is set for new and reused cells alike.
    cell->setTableView(this);
    return cell;
}

void UITableView::updateCellEditing(UITableViewCell* cell, PathKey path, bool animated) {
    NSIndexPath* indexPath = NSIndexPath::indexPathForRow(path.row, path.section);
    // A row is editable only while the table is in editing mode and the data source allows that
    // row. Without a delegate the style is delete.
    const bool editable = editing_ && dataSource_ && dataSource_->tableViewCanEditRowAtIndexPath(this, indexPath);
    if (editable) {
        const auto style = tableDelegate_ ? tableDelegate_->tableViewEditingStyleForRowAtIndexPath(this, indexPath)
                                          : UITableViewCellEditingStyleDelete;
        // The style goes in before editing is switched on, so the cell already has it when it
        // changes over.
        cell->setEditingStyle(style);
    }
    cell->setEditing(editable, animated);
}

void UITableView::tile() {
    // Placing views and calling the delegate can move the offset, which leads back here; the flag
    // makes such an inner call return at once. reloadGeometry sets the same flag to hold tiling
    // off.
    if (tiling_ || !dataSource_) return;
    tiling_ = true;
    // The destructor lowers the flag on every way out, including an exception thrown for a missing
    // cell, after which tiling would otherwise stay off for good.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{tiling_};
    const CGRect b = bounds();
    const float top = b.origin.y, bottom = b.origin.y + b.size.height;
    // Rows that scrolled away give their cells back first, so new rows reuse them.
    std::vector<PathKey> gone;
    // The keys are gathered first because erasing from the map inside this loop would invalidate
    // its iterator.
    for (auto& [k, cell] : visible_) {
        // This test has to come before rowRect, which would index past the end for a row that no
        // longer exists.
        if (k.section >= numberOfSections() || k.row >= numberOfRowsInSection(k.section)) {
            gone.push_back(k);
            continue;
        }
        const CGRect r = rowRect(k);
        // Merely touching an edge is not showing: with top at 88, a row from 44 to 88 goes. The
        // filling loop below uses the same limits, so a cell is not dropped and made again in one
        // pass.
        if (r.origin.y + r.size.height <= top || r.origin.y >= bottom || r.size.height <= 0) gone.push_back(k);
    }
    for (const auto& k : gone) {
        Ref<UITableViewCell> cell = visible_[k];
        visible_.erase(k);
        enqueue(cell.get());
    }
    // While the table header or the bounce area is in sight, the bounds start above the first
    // section, so the search starts at the sections' top instead.
    PathKey p = pathAtY(std::max(top, sectionsTop_));
    if (p.section < 0) {
        // Above the first row or in a header or footer: the first row below.
        for (long s = 0; s < numberOfSections(); ++s) {
            const Section& sec = sections_[static_cast<size_t>(s)];
            // Only a section whose rows end below the top qualifies. If the top lies in a
            // section's footer, this moves on to the next section that has rows.
            if (sec.rows > 0 && sec.top + sec.headerHeight + sec.rowsHeight > top) {
                p = {s, 0};
                break;
            }
        }
    }
    const bool line = separatorStyle_ == UITableViewCellSeparatorStyleSingleLine;
    while (p.section >= 0 && p.section < numberOfSections()) {
        const Section& sec = sections_[static_cast<size_t>(p.section)];
        // Running out of rows leads to the next section, and sections without rows are passed over
        // the same way.
        if (p.row >= sec.rows) {
            p = {p.section + 1, 0};
            continue;
        }
        const CGRect r = rowRect(p);
        // Row tops never decrease, so the first row that starts at or below the bottom ends the
        // walk.
        if (r.origin.y >= bottom) break;
        // Rows of no height get no cell, and the data source is not asked for one.
        if (r.size.height > 0 && r.origin.y + r.size.height > top) {
            auto it = visible_.find(p);
            UITableViewCell* cell;
            if (it == visible_.end()) {
                // The reference is taken at once and the cell entered in visible_ before any
                // further callback, so cellForRowAtIndexPath already finds it when the delegate is
                // called.
                Ref<UITableViewCell> made(makeCell(p));
                cell = made.get();
                visible_[p] = made;
                cell->setFrame(r);
                cell->setSeparator(line, separatorColor_.get());
                updateCellEditing(cell, p, false);
                NSIndexPath* indexPath = NSIndexPath::indexPathForRow(p.row, p.section);
                const bool isSelected = selected_ && selected_->isEqual(indexPath);
                // A reused cell may still carry the selected state of its former row, so it is
                // matched to the table's selection.
                if (cell->isSelected() != isSelected) cell->setSelected(isSelected, false);
                // The delegate is called once frame, separator, editing and selection are set, so
                // what it changes on the cell is not overwritten by them.
                if (tableDelegate_) tableDelegate_->tableViewWillDisplayCell(this, cell, indexPath);
                // Index 0 puts the cell behind the headers, footers and section index that lie
                // over the rows.
                if (cell->superview() != this) insertSubviewAtIndex(cell, 0);
            } else {
                cell = it->second.get();
                // A cell that stays in sight still moves or changes width when the geometry has
                // changed since it was placed.
                if (!CGRectEqualToRect(cell->frame(), r)) cell->setFrame(r);
            }
            cell->layoutIfNeeded();
        }
        ++p.row;
    }
    // The pressed row may have just received a new cell, or lost its cell, so the highlight is
    // brought up to date here.
    showPress();
    placeHeaders(top, bottom);
    if (tableHeaderView_) {
        CGRect f = tableHeaderView_->frame();
        tableHeaderView_->setFrame(CGRectMake(0, 0, b.size.width, f.size.height));
    }
    if (tableFooterView_) {
        CGRect f = tableFooterView_->frame();
        // The content ends with this view, so its top is the content height less its own height.
        const float y = contentSize().height - clampHeight(f.size.height);
        tableFooterView_->setFrame(CGRectMake(0, y, b.size.width, f.size.height));
    }
    // This comes after the headers are brought to the front, so the index ends up above them.
    placeIndex();
}

void UITableView::placeHeaders(float top, float bottom) {
    std::vector<long> shown;
    for (long s = 0; s < numberOfSections(); ++s) {
        const Section& sec = sections_[static_cast<size_t>(s)];
        // Sections are stacked in order, so none after this one can be in sight either.
        if (sec.top >= bottom) break;
        if (sec.top + sec.height() <= top) continue;
        shown.push_back(s);
        if (sec.headerHeight > 0) {
            auto it = headers_.find(s);
            if (it == headers_.end()) {
                // The delegate is asked each time the section comes into sight, since its view is
                // dropped when the section leaves; in between, the kept view is reused.
                UIView* v = tableDelegate_ ? tableDelegate_->tableViewViewForHeaderInSection(this, s) : nullptr;
                if (!v) {
                    UILabel* l = NSMakeAutoreleased<UILabel>([](UILabel* l) { return l->initWithFrame(CGRectZero); });
                    l->setText("  " + sec.headerTitle);
                    l->setFont(UIFont::boldSystemFontOfSize(16));
                    l->setTextColor(UIColor::whiteColor());
                    l->setShadowColor(UIColor::colorWithWhite(0, 0.35f));
                    l->setBackgroundColor(UIColor::colorWithRed(0.58f, 0.64f, 0.71f, 0.92f));
                    v = l;
                }
                it = headers_.emplace(s, Ref<UIView>(v)).first;
                addSubview(v);
            }
            // Plain headers stay at the top while their section scrolls under them.
            float y = std::max(sec.top, top);
            // The end of the rows pushes the header out. For a section at 100 with a 20-point
            // header, 132 points of rows and no footer, an offset of 150 puts the header at 150,
            // but an offset of 240 gives only 252 - 20 = 232.
            y = std::min(y, sec.top + sec.height() - sec.headerHeight - sec.footerHeight);
            y = std::max(y, sec.top);
            it->second->setFrame(CGRectMake(0, y, bounds().size.width, sec.headerHeight));
            bringSubviewToFront(it->second.get());
        }
        if (sec.footerHeight > 0) {
            auto it = footers_.find(s);
            if (it == footers_.end()) {
                UIView* v = tableDelegate_ ? tableDelegate_->tableViewViewForFooterInSection(this, s) : nullptr;
                if (!v) {
                    UILabel* l = NSMakeAutoreleased<UILabel>([](UILabel* l) { return l->initWithFrame(CGRectZero); });
                    l->setText("  " + sec.footerTitle);
                    l->setFont(UIFont::systemFontOfSize(14));
                    l->setTextColor(UIColor::darkGrayColor());
                    l->setBackgroundColor(UIColor::colorWithWhite(0.93f, 1));
                    v = l;
                }
                it = footers_.emplace(s, Ref<UIView>(v)).first;
                addSubview(v);
            }
            it->second->setFrame(rectForFooterInSection(s));
        }
    }
    // Headers of sections out of sight go.
    for (auto* map : {&headers_, &footers_}) {
        for (auto it = map->begin(); it != map->end();) {
            // A view is removed both from the table and from its map, and erase returns the next
            // entry so that the walk can go on.
            if (std::find(shown.begin(), shown.end(), it->first) == shown.end()) {
                it->second->removeFromSuperview();
                it = map->erase(it);
            } else {
                ++it;
            }
        }
    }
}

void UITableView::placeIndex() {
    // Without titles any index left from earlier data is taken away.
    if (indexTitles_.empty()) {
        if (index_) {
            index_->removeFromSuperview();
            index_ = nullptr;
        }
        return;
    }
    if (!index_) {
        index_ = NSMakeAutoreleased<UITableViewIndex>([](UITableViewIndex* v) { return v->initWithFrame(CGRectZero); });
        index_->setTableView(this);
    }
    index_->setTitles(indexTitles_);
    const CGRect b = bounds();
    // Fixed on screen: at the offset, on the right.
    index_->setFrame(CGRectMake(b.origin.x + b.size.width - kIndexWidth, b.origin.y, kIndexWidth, b.size.height));
    if (index_->superview() != this) addSubview(index_.get());
    else bringSubviewToFront(index_.get());
}

void UITableView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    // reloadData works out the geometry and tiles by itself, so nothing is left to do after it.
    if (needsReload_) {
        reloadData();
        return;
    }
    // The bounds or the height of the table's header or footer view may have changed since the
    // last layout, so the stack is added up again before tiling.
    computeGeometry();
    tile();
}

void UITableView::contentOffsetDidChange() {
    // The geometry may no longer match the data source, and the pending reload will tile anyway.
    if (needsReload_) return;
    tile();
}

UITableViewCell* UITableView::cellForRowAtIndexPath(NSIndexPath* indexPath) const {
    if (!indexPath) return nullptr;
    // Only rows in sight have a cell; for any other row the answer is null.
    auto it = visible_.find({indexPath->section(), indexPath->row()});
    return it == visible_.end() ? nullptr : it->second.get();
}

UITableView::PathKey UITableView::keyForCell(const UITableViewCell* cell) const {
    // The search is linear, but over the visible rows only. A pooled or dropped cell gives a
    // section of -1, which the touch handlers use to ignore cells that stand for no row.
    for (const auto& [k, c] : visible_)
        if (c.get() == cell) return k;
    return {-1, -1};
}

NSIndexPath* UITableView::indexPathForCell(const UITableViewCell* cell) const {
    const PathKey k = keyForCell(cell);
    return k.section < 0 ? nullptr : NSIndexPath::indexPathForRow(k.row, k.section);
}

std::vector<UITableViewCell*> UITableView::visibleCells() const {
    std::vector<UITableViewCell*> all;
    for (const auto& [k, c] : visible_) all.push_back(c.get());
    return all;
}

std::vector<NSIndexPath*> UITableView::indexPathsForVisibleRows() const {
    std::vector<NSIndexPath*> all;
    for (const auto& [k, c] : visible_) all.push_back(NSIndexPath::indexPathForRow(k.row, k.section));
    return all;
}

void UITableView::scrollToRowAtIndexPath(NSIndexPath* indexPath, UITableViewScrollPosition position, bool animated) {
    // A pending reload is carried out first, so the path is checked against the data source's
    // present rows.
    if (needsReload_) reloadData();
    assertValidPath(indexPath, "scrollToRowAtIndexPath");
    CGRect r = rowRect({indexPath->section(), indexPath->row()});
    const float h = bounds().size.height;
    // A plain header floats over the top of its section's rows.
    const float header = sections_[static_cast<size_t>(indexPath->section())].headerHeight;
    float y = contentOffset().y;
    switch (position) {
    case UITableViewScrollPositionTop: y = r.origin.y - header; break;
    // Centres the row: in a view 400 high, a row at 1000 with height 44 gives 1000 + 22 - 200 =
    // 822.
    case UITableViewScrollPositionMiddle: y = r.origin.y + r.size.height / 2 - h / 2; break;
    case UITableViewScrollPositionBottom: y = r.origin.y + r.size.height - h; break;
    case UITableViewScrollPositionNone:
        // Moves no further than needed, and not at all if the row shows in full. With offset 500,
        // height 400 and a header of 20, a row at 510 would lie under the header and gives 490; a
        // row from 880 to 924 gives 524.
        if (r.origin.y - header < y) y = r.origin.y - header;
        else if (r.origin.y + r.size.height > y + h) y = r.origin.y + r.size.height - h;
        break;
    }
    const CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    // Rows near either end cannot reach the wished position, so the offset stops at the limit of
    // the content.
    y = std::clamp(y, lo.y, std::max(lo.y, hi.y));
    setContentOffset(CGPointMake(contentOffset().x, y), animated);
}

// --- updates ---------------------------------------------------------------------------

void UITableView::beginUpdates() {
    // Blocks nest, and only the outermost one takes the row counts that the queued changes are
    // checked against.
    if (updateDepth_++ > 0) return;
    // A reload still pending would leave the counts older than the data the caller is about to
    // change, so it is done before they are taken.
    if (needsReload_) reloadData();
    updates_.clear();
    countsBefore_.clear();
    for (const auto& s : sections_) countsBefore_.push_back(s.rows);
}

void UITableView::endUpdates() {
    // A call without a matching beginUpdates is ignored, which keeps the depth from going below
    // zero.
    if (updateDepth_ <= 0) return;
    if (--updateDepth_ > 0) return;
    applyUpdates();
}

void UITableView::insertRowsAtIndexPaths(const std::vector<NSIndexPath*>& paths, UITableViewRowAnimation) {
    // Opening a block here makes a lone call apply at once, while inside the caller's own block
    // the rows are only queued until that one ends. Deleting works the same way.
    beginUpdates();
    for (NSIndexPath* p : paths)
        if (p) updates_.push_back({Change::Insert, {p->section(), p->row()}});
    endUpdates();
}

void UITableView::deleteRowsAtIndexPaths(const std::vector<NSIndexPath*>& paths, UITableViewRowAnimation) {
    beginUpdates();
    for (NSIndexPath* p : paths)
        if (p) updates_.push_back({Change::Delete, {p->section(), p->row()}});
    endUpdates();
}

void UITableView::reloadRowsAtIndexPaths(const std::vector<NSIndexPath*>& paths, UITableViewRowAnimation) {
    if (updateDepth_ > 0) {
        // The rows are those before the block: the cells are made again once
        // the block's deletes and inserts have moved them.
        for (NSIndexPath* p : paths)
            if (p) updates_.push_back({Change::Reload, {p->section(), p->row()}});
        return;
    }
    for (NSIndexPath* p : paths) {
        if (!p) continue;
        auto it = visible_.find({p->section(), p->row()});
        // A row out of sight has no cell to remake; the data source is asked for it when it
        // scrolls in. Outside a block the row heights stay as they were last read.
        if (it == visible_.end()) continue;
        Ref<UITableViewCell> cell = it->second;
        visible_.erase(it);
        enqueue(cell.get());
    }
    tile();
}

void UITableView::applyUpdates() {
    // The queue is taken out first, because the data source and delegate are called below and may
    // start updates of their own.
    std::vector<Update> updates = std::move(updates_);
    updates_.clear();
    const std::vector<long> before = countsBefore_;
    std::vector<long> inserted(before.size(), 0), deleted(before.size(), 0);
    std::string fault;
    for (const auto& u : updates) {
        const long s = u.path.section;
        if (s < 0 || s >= static_cast<long>(before.size())) {
            fault = NSFormat("Invalid update: row %ld of section %ld names a section the table does not have (%ld sections)",
                             u.path.row, s, static_cast<long>(before.size()));
            break;
        }
        // Deletes and reloads name rows as they were before the block, so the earlier count is
        // their limit. Inserts name rows of the finished table and are therefore left out of this
        // test.
        if (u.change != Change::Insert && (u.path.row < 0 || u.path.row >= before[static_cast<size_t>(s)])) {
            fault = NSFormat("Invalid update: attempt to %s row %ld from section %ld, which only contains %ld rows before the update",
                             u.change == Change::Delete ? "delete" : "reload", u.path.row, s, before[static_cast<size_t>(s)]);
            break;
        }
        if (u.change == Change::Insert) inserted[static_cast<size_t>(s)]++;
        else if (u.change == Change::Delete) deleted[static_cast<size_t>(s)]++;
    }
    // Only rows can change in a block, so the number of sections has to be the same as before.
    const long sectionsAfter = dataSource_ ? std::max(0L, dataSource_->numberOfSectionsInTableView(this)) : 0;
    if (fault.empty() && sectionsAfter != static_cast<long>(before.size()))
        fault = NSFormat("Invalid update: invalid number of sections. The number of sections after the update (%ld) must be equal to the number before the update (%ld)",
                         sectionsAfter, static_cast<long>(before.size()));
    // A section of 5 rows with 2 inserted and 1 deleted must now report 6. The data source is set
    // whenever this loop runs: without one sectionsAfter is 0, which either matches an empty table
    // or has already set the fault.
    for (size_t s = 0; fault.empty() && s < before.size(); ++s) {
        const long after = std::max(0L, dataSource_->tableViewNumberOfRowsInSection(this, static_cast<long>(s)));
        if (after != before[s] + inserted[s] - deleted[s])
            fault = NSFormat("Invalid update: invalid number of rows in section %ld. The number of rows contained in an existing section after the update (%ld) must be equal to the number of rows contained in that section before the update (%ld), plus or minus the number of rows inserted or deleted from that section (%ld inserted, %ld deleted)",
                             static_cast<long>(s), after, before[s], inserted[s], deleted[s]);
    }
    if (!fault.empty()) {
        // Nothing stale survives the fault: the table shows what the data source says now.
        reloadData();
        NSAssert(false, "%s", fault);
    }
    // Move the visible cells and the selection to their rows after the update:
    // deletes count against the old rows, inserts against the new ones.
    auto mapRow = [&](PathKey k) -> PathKey {
        // Returns the row's new place, or -1 if it was deleted. With rows 1 and 3 deleted and one
        // inserted at 0, row 4 first drops to 2 and then moves up to 3.
        std::vector<long> dels, ins;
        for (const auto& u : updates)
            if (u.path.section == k.section && u.change != Change::Reload)
                (u.change == Change::Insert ? ins : dels).push_back(u.path.row);
        if (std::find(dels.begin(), dels.end(), k.row) != dels.end()) return {-1, -1};
        long row = k.row - std::count_if(dels.begin(), dels.end(), [&](long d) { return d < k.row; });
        // The inserts must run in rising order, as each one can push the row onto the next. Row 2
        // with inserts at 2 and 3 goes to 3 and then 4; taken as 3 and 2 it would stop at 3.
        std::sort(ins.begin(), ins.end());
        for (long i : ins)
            if (i <= row) ++row;
        return {k.section, row};
    };
    // The cells go into a fresh map, since changing keys in place would let a moved row overwrite
    // one not yet moved.
    std::map<PathKey, Ref<UITableViewCell>> moved;
    std::vector<Ref<UITableViewCell>> dropped;
    auto reloaded = [&](PathKey k) {
        return std::any_of(updates.begin(), updates.end(),
                           [&](const Update& u) { return u.change == Change::Reload && u.path == k; });
    };
    for (auto& [k, cell] : visible_) {
        const PathKey n = mapRow(k);
        // A reloaded row's cell goes back to the pool; tiling asks for its row anew.
        if (n.section < 0 || reloaded(k)) dropped.push_back(cell);
        else moved[n] = cell;
    }
    visible_ = std::move(moved);
    // The dropped cells are pooled before tile runs, so the data source can reuse them for the
    // rows that need a cell.
    for (auto& cell : dropped) enqueue(cell.get());
    if (selected_) {
        const PathKey n = mapRow({selected_->section(), selected_->row()});
        // The selection follows its row, and is cleared if that row was deleted. The delegate is
        // not told.
        selected_ = n.section < 0 ? nullptr : NSIndexPath::indexPathForRow(n.row, n.section);
    }
    if (press_.touched) {
        const PathKey n = mapRow(press_.row);
        // A finger on a deleted row no longer presses anything, so its lift will select nothing.
        if (n.section < 0) endPress();
        else press_.row = n;
    }
    // Heights of the rows as they are now; the cells that still show stay.
    reloadGeometry();
    tile();
    // Cells that were moved keep the state they had, so frame and selection are matched to the new
    // rows here.
    for (auto& [k, cell] : visible_) {
        cell->setFrame(rowRect(k));
        cell->setSelected(selected_ && selected_->section() == k.section && selected_->row() == k.row, false);
    }
}

// --- selection -------------------------------------------------------------------------

void UITableView::selectRowAtIndexPath(NSIndexPath* indexPath, bool animated, UITableViewScrollPosition position) {
    // A null path clears the selection.
    if (!indexPath) {
        if (selected_) deselectRowAtIndexPath(selected_.get(), animated);
        return;
    }
    if (needsReload_) reloadData();
    // A path outside the table is ignored here, while scrollToRowAtIndexPath asserts on one.
    if (!validPath(indexPath)) return;
    if (selected_ && !selected_->isEqual(indexPath)) {
        if (UITableViewCell* old = cellForRowAtIndexPath(selected_.get())) old->setSelected(false, animated);
    }
    // The selection is stored even if the row is out of sight; tile applies it when the row gets
    // its cell. Selecting from code makes no will-select or did-select call; only cellTapped does.
    selected_ = indexPath;
    if (UITableViewCell* cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(true, animated);
    if (position != UITableViewScrollPositionNone) scrollToRowAtIndexPath(indexPath, position, animated);
}

void UITableView::deselectRowAtIndexPath(NSIndexPath* indexPath, bool animated) {
    if (!indexPath || !selected_ || !selected_->isEqual(indexPath)) return;
    // The argument may be the object held by selected_, as when selectRowAtIndexPath passes it, so
    // it is kept alive while selected_ is cleared.
    Ref<NSIndexPath> was = selected_;
    selected_ = nullptr;
    if (UITableViewCell* cell = cellForRowAtIndexPath(was.get())) cell->setSelected(false, animated);
}

void UITableView::cellTouchBegan(UITableViewCell* cell) {
    if (confirming_ && confirming_.get() != cell) {
        // A touch elsewhere takes the delete button away, and does nothing else.
        dismissDeleteConfirmation();
        return;
    }
    // A touch on the cell that shows the delete button starts no press, so its lift selects
    // nothing.
    if (confirming_) return;
    if (!allowsSelection_ || (editing_ && !allowsSelectionDuringEditing_)) return;
    const PathKey k = keyForCell(cell);
    // A cell that stands for no row cannot be pressed.
    if (k.section < 0) return;
    // Any earlier press is cleared first, so only one row is highlighted at a time.
    endPress();
    press_.touched = cell;
    press_.row = k;
    showPress();
}

void UITableView::showPress() {
    if (!press_.touched) return;
    // The highlight follows the pressed row, not the touched cell. After a reload the row may be
    // shown by another cell, or by none, in which case nothing is lit.
    auto it = visible_.find(press_.row);
    UITableViewCell* cell = it == visible_.end() ? nullptr : it->second.get();
    if (cell == highlighted_.get()) return;
    if (highlighted_) highlighted_->setHighlighted(false, false);
    highlighted_ = cell;
    if (cell) cell->setHighlighted(true, false);
}

void UITableView::endPress() {
    // The reference is moved out, so the cell outlives the reset and can still be checked below.
    Ref<UITableViewCell> touched = std::move(press_.touched);
    press_ = Press();
    if (highlighted_) highlighted_->setHighlighted(false, false);
    highlighted_ = nullptr;
    // A cell the table no longer shows and cannot reuse is let go now.
    if (touched && touched->reuseIdentifier().empty() && keyForCell(touched.get()).section < 0)
        touched->setTableView(nullptr);
}

void UITableView::cellTouchCancelled(UITableViewCell* cell) {
    // Only the cell the finger came down on can end the press; others are ignored.
    if (press_.touched.get() == cell) endPress();
}

void UITableView::cellTapped(UITableViewCell* cell) {
    // The delegate may release the table or the cell during the calls below, so both are kept
    // alive until the end.
    Ref<UITableView> keep(this);
    Ref<UITableViewCell> keepCell(cell);
    const bool pressed = press_.touched.get() == cell;
    // The row is copied because endPress resets it. The test of what is highlighted has to come
    // before that call for the same reason.
    const PathKey k = press_.row;
    // The lift selects the row the finger came down on, wherever a reload
    // or an update under the finger has moved it, if it still shows.
    const bool shows = pressed && highlighted_ && keyForCell(highlighted_.get()) == k;
    endPress();
    cell->setHighlighted(false, false);
    if (!shows) return;
    Ref<NSIndexPath> path(NSIndexPath::indexPathForRow(k.row, k.section));
    if (tableDelegate_) {
        // The delegate may refuse with null or send the selection to another row by returning its
        // path.
        NSIndexPath* chosen = tableDelegate_->tableViewWillSelectRowAtIndexPath(this, path.get());
        if (!chosen) return;
        path = chosen;
    }
    // Checked only after the delegate's answer, which may name a row that does not exist or come
    // after the data has changed.
    if (!validPath(path.get())) return;
    if (selected_ && !selected_->isEqual(path.get())) {
        // deselectRowAtIndexPath clears selected_, yet the delegate still has to be told which row
        // it was.
        Ref<NSIndexPath> old = selected_;
        deselectRowAtIndexPath(old.get(), false);
        if (tableDelegate_) tableDelegate_->tableViewDidDeselectRowAtIndexPath(this, old.get());
    }
    selected_ = path;
    if (UITableViewCell* c = cellForRowAtIndexPath(path.get())) c->setSelected(true, false);
    // Called last, so the delegate finds the new selection already in place, in the table and on
    // the cell.
    if (tableDelegate_) tableDelegate_->tableViewDidSelectRowAtIndexPath(this, path.get());
}

// --- editing ----------------------------------------------------------------------------

void UITableView::setEditing(bool editing, bool animated) {
    if (editing == editing_) return;
    editing_ = editing;
    // A delete button left open by a swipe is closed before the cells change mode.
    dismissDeleteConfirmation();
    for (auto& [k, cell] : visible_) updateCellEditing(cell.get(), k, animated);
}

void UITableView::dismissDeleteConfirmation() {
    if (!confirming_) return;
    Ref<UITableViewCell> cell = confirming_;
    // Cleared before the cell is told, so a call back into the table meanwhile finds no
    // confirmation open.
    confirming_ = nullptr;
    cell->setShowingDeleteConfirmation(false);
}

void UITableView::cellSwiped(UITableViewCell* cell) {
    // In editing mode the delete button is opened by the cell's editing control, so swipes do
    // nothing there.
    if (editing_ || !dataSource_) return;
    const PathKey k = keyForCell(cell);
    if (k.section < 0) return;
    NSIndexPath* path = NSIndexPath::indexPathForRow(k.row, k.section);
    if (!dataSource_->tableViewCanEditRowAtIndexPath(this, path)) return;
    const auto style = tableDelegate_ ? tableDelegate_->tableViewEditingStyleForRowAtIndexPath(this, path)
                                      : UITableViewCellEditingStyleDelete;
    // A swipe offers deletion only; rows with the insert style or none do not react.
    if (style != UITableViewCellEditingStyleDelete) return;
    // The swipe began as a touch on this cell, so its press is ended here; otherwise the lift
    // could also select the row.
    cellTouchCancelled(cell);
    dismissDeleteConfirmation();
    confirming_ = cell;
    const std::string title = tableDelegate_ ? tableDelegate_->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(this, path)
                                             : std::string("Delete");
    cell->setShowingDeleteConfirmation(true, title);
}

void UITableView::cellEditingControlTapped(UITableViewCell* cell) {
    const PathKey k = keyForCell(cell);
    if (k.section < 0 || !dataSource_) return;
    NSIndexPath* path = NSIndexPath::indexPathForRow(k.row, k.section);
    // An insert is committed at once, while a delete needs a second step through the confirmation
    // button.
    if (cell->editingStyle() == UITableViewCellEditingStyleInsert) {
        Ref<UITableView> keep(this);
        dataSource_->tableViewCommitEditingStyle(this, UITableViewCellEditingStyleInsert, path);
        return;
    }
    // Tapping the control again closes the button it opened.
    if (confirming_.get() == cell) {
        dismissDeleteConfirmation();
        return;
    }
    dismissDeleteConfirmation();
    confirming_ = cell;
    const std::string title = tableDelegate_ ? tableDelegate_->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(this, path)
                                             : std::string("Delete");
    cell->setShowingDeleteConfirmation(true, title);
}

void UITableView::cellDeleteConfirmed(UITableViewCell* cell) {
    Ref<UITableView> keep(this);
    // The row is looked up before any callback, which could change the rows.
    const PathKey k = keyForCell(cell);
    dismissDeleteConfirmation();
    if (k.section < 0 || !dataSource_) return;
    Ref<NSIndexPath> path(NSIndexPath::indexPathForRow(k.row, k.section));
    // The table removes nothing by itself: the data source changes its data and then asks for the
    // row to be deleted or the table reloaded.
    dataSource_->tableViewCommitEditingStyle(this, UITableViewCellEditingStyleDelete, path.get());
}

void UITableView::cellAccessoryTapped(UITableViewCell* cell) {
    const PathKey k = keyForCell(cell);
    // The accessory tap is only passed on; it leaves the selection as it is.
    if (k.section < 0 || !tableDelegate_) return;
    Ref<UITableView> keep(this);
    tableDelegate_->tableViewAccessoryButtonTappedForRowWithIndexPath(this, NSIndexPath::indexPathForRow(k.row, k.section));
}

// --- index -------------------------------------------------------------------------------

void UITableView::indexTitleSelected(long index) {
    if (!dataSource_ || index < 0 || index >= static_cast<long>(indexTitles_.size())) return;
    Ref<UITableView> keep(this);
    // The data source maps titles to sections, as the two lists need not match one for one; an
    // answer outside the table is ignored.
    const long section = dataSource_->tableViewSectionForSectionIndexTitle(this, indexTitles_[static_cast<size_t>(index)], index);
    if (section < 0 || section >= numberOfSections()) return;
    const CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    // Aims for the section's top, header included. A section near the end stops at the last offset
    // the content allows.
    const float y = std::clamp(sections_[static_cast<size_t>(section)].top, lo.y, std::max(lo.y, hi.y));
    setContentOffset(CGPointMake(contentOffset().x, y), false);
}

bool UITableView::initWithCoder(NSCoder* coder) {
    if (!UIScrollView::initWithCoder(coder)) return false;
    auto* c = NSCast<UINibCoder>(coder);
    // With another kind of coder there are no table properties to read, and the present values
    // stay.
    if (!c) return true;
    // An unknown name fails the load (with its log line) rather than showing another style.
    style_ = static_cast<UITableViewStyle>(
        c->enumeration("style", {{"plain", UITableViewStylePlain}, {"grouped", UITableViewStyleGrouped}}, style_));
    const float height = c->number("rowHeight", rowHeight());
    // Zero is refused here as well, since rows of no height would never get a cell.
    if (height <= 0) c->fail("property \"rowHeight\" is not positive");
    else setRowHeight(height);
    setSeparatorStyle(static_cast<UITableViewCellSeparatorStyle>(c->enumeration(
        "separatorStyle",
        {{"none", UITableViewCellSeparatorStyleNone}, {"singleLine", UITableViewCellSeparatorStyleSingleLine}},
        separatorStyle())));
    return true;
}
