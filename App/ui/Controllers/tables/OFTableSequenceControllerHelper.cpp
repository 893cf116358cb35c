/*
 * Turns the answers of an index request into table sections and keeps them growing, either page by
 * page through a load-more row or by streaming the part of a long list that is on screen. Replies
 * come in through the reply forwarder and end in _onDataLoaded, which replaces the sections,
 * updates visible cells in place or merges new items into the last section. The cell for a row is
 * looked up by the class of its resource in a map the subclass fills. The loading flag, the
 * streaming timer and mSections are shared by these paths, so cancelling has to reset the first
 * two.
 */
#include "OFTableSequenceControllerHelper.h"

#include "Foundation/NSClock.h"
#include "Foundation/NSLog.h"
#include "OFPaginatedSeries.h"
#include "OFPaginatedSeriesHeader.h"
#include "OFResource.h"
#include "OFService.h"
#include "OFTableReplyForwarder.h"
#include "OFTableSectionDescription.h"
#include "OFTableSequenceControllerLoadMoreCell.h"
#include "UIKit/UIAlertView.h"

// These names have to match the selectors used by the forwarder and by sel() below: the forwarder
// drops a reply whose selector the list does not answer to.
NS_IMPLEMENT_CLASS(OFTableSequenceControllerHelper, OFTableControllerHelper,
    cls.method("_paginationRequestSucceeded:chainedDelegate:",
               &OFTableSequenceControllerHelper::_paginationRequestSucceeded);
    cls.method("_paginationRequestFailed:chainedDelegate:", &OFTableSequenceControllerHelper::_paginationRequestFailed);
    cls.method("_downloadCurrentStreamingPage", &OFTableSequenceControllerHelper::_downloadCurrentStreamingPage);
    cls.method("_streamingPaginationSucceeded:", &OFTableSequenceControllerHelper::_streamingPaginationSucceeded);
)

OFTableSequenceControllerHelper::~OFTableSequenceControllerHelper() {
    // A countdown still running must not call into a destroyed list.
    if (mCountdownToStreamingRequest) mCountdownToStreamingRequest->invalidate();
}

// --- overridables ---------------------------------------------------------------------

void OFTableSequenceControllerHelper::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    // With a service of another type no request starts, so neither invocation is called.
    if (auto* service = dynamic_cast<OFService*>(getService())) service->getIndexOnSuccessInvocation(success, failure);
}

// A subclass has to supply the map, since viewDidLoad asks for it. The three methods after it are
// needed only by the lists that use them: the offset request and the placeholder cell by
// streaming, the page request by the load-more row.
void OFTableSequenceControllerHelper::populateResourceControllerMap(OFResourceControllerMap&) {
    forgotToOverride("populateResourceControllerMap:");
}
void OFTableSequenceControllerHelper::doIndexActionWithOffset(unsigned, OFInvocation*, OFInvocation*) {
    forgotToOverride("doIndexActionWithOffset:onSuccessInvocation:onFailureInvocation:");
}
std::string OFTableSequenceControllerHelper::getCellControllerNameForStreamingCells() {
    forgotToOverride("getCellControllerNameForStreamingCells");
}
void OFTableSequenceControllerHelper::doIndexActionWithPage(unsigned, OFInvocation*, OFInvocation*) {
    forgotToOverride("doIndexActionWithPage:onSuccessInvocation:onFailureInvocation:");
}

void OFTableSequenceControllerHelper::configureCell(OFTableCellHelper* cell, bool leading, bool trailing, bool odd) {
    // The load-more cell keeps its own look; other trailing cells still get the default skin.
    if (trailing && dynamic_cast<OFTableSequenceControllerLoadMoreCell*>(cell)) return;
    OFTableControllerHelper::configureCell(cell, leading, trailing, odd);
}

// --- rows ------------------------------------------------------------------------------

void OFTableSequenceControllerHelper::viewDidLoad() {
    // The view can be loaded more than once, so paging state and the class map start afresh each
    // time instead of carrying over entries.
    OFTableControllerHelper::viewDidLoad();
    mCountdownToStreamingRequest = nullptr;
    mIsLoadingNextPage = false;
    mNumLoadedPages = 0;
    mResourceControllerMap.clear();
    mResourceControllerMap.reserve(10);
    populateResourceControllerMap(mResourceControllerMap);
}

NSObject* OFTableSequenceControllerHelper::getResourceFromSection(NSMutableArray* pageObjects, unsigned row) {
    if (!pageObjects) return nullptr;
    // Without streaming the row is simply the index into the page.
    if (!hasStreamingSections()) return row < pageObjects->count() ? pageObjects->objectAtIndex(row) : nullptr;
    unsigned base = _getLoadedBaseRowIndex();
    unsigned n = _getNumItemsLoaded();
    // A streaming row is a position in the whole list, while the page holds only a window of it.
    // With base 40 and 20 items loaded, row 45 gives index 5, and rows 39 and 60 give null,
    // meaning not loaded yet.
    if (row < base || row >= base + n) return nullptr;
    unsigned index = row - base;
    return index < pageObjects->count() ? pageObjects->objectAtIndex(index) : nullptr;
}

std::string OFTableSequenceControllerHelper::getCellControllerNameFromSection(NSMutableArray* pageObjects,
                                                                             unsigned row) {
    NSObject* resource = getResourceFromSection(pageObjects, row);
    // In a streaming list a missing resource is normal and gets the placeholder cell. Elsewhere
    // the empty name means that there is no cell, which _dropRowsWithoutCells relies on.
    if (!resource) return hasStreamingSections() ? getCellControllerNameForStreamingCells() : "";
    // The class or its nearest mapped superclass.
    for (const NSClass* cls = resource->getClass(); cls; cls = cls->superclass()) {
        auto it = mResourceControllerMap.find(cls);
        if (it != mResourceControllerMap.end()) return it->second;
    }
    return "";
}

NSObject* OFTableSequenceControllerHelper::getResourceAtIndexPath(NSIndexPath* path) {
    if (!mSections || !path || path->section() < 0 || path->section() >= static_cast<long>(mSections->count()))
        return nullptr;
    auto* section = dynamic_cast<OFTableSectionDescription*>(mSections->objectAtIndex(static_cast<unsigned>(path->section())));
    if (!section || !section->page()) return nullptr;
    // The section translates the table row, since leading and other extra rows shift it against
    // the page. An index outside the page gives null.
    OFTableRowData data = section->gatherDataForRow(static_cast<unsigned>(path->row()));
    return data.index < section->page()->count() ? section->page()->objectAtIndex(data.index) : nullptr;
}

NSIndexPath* OFTableSequenceControllerHelper::getFirstIndexPathForResource(NSObject* resource) {
    auto* wanted = dynamic_cast<OFResource*>(resource);
    if (!wanted || !mSections) return nullptr;
    for (unsigned s = 0; s < mSections->count(); ++s) {
        auto* section = dynamic_cast<OFTableSectionDescription*>(mSections->objectAtIndex(s));
        if (!section || !section->page()) continue;
        for (unsigned i = 0; i < section->page()->count(); ++i) {
            auto* candidate = dynamic_cast<OFResource*>(section->page()->objectAtIndex(i));
            // Resources are compared by id, not by pointer, so a copy from another download is
            // found too. The first match wins, and a leading cell moves it down by one: item 2 is
            // then at row 3.
            if (candidate && candidate->resourceId() == wanted->resourceId())
                return NSIndexPath::indexPathForRow(i + (section->hasLeadingCell() ? 1 : 0), s);
        }
    }
    return nullptr;
}

UIView* OFTableSequenceControllerHelper::getHeaderForSection(long index) {
    if (!mSections || index < 0 || index >= static_cast<long>(mSections->count())) return nullptr;
    auto* section = dynamic_cast<OFTableSectionDescription*>(mSections->objectAtIndex(static_cast<unsigned>(index)));
    return section ? section->headerView() : nullptr;
}

UIView* OFTableSequenceControllerHelper::getFooterForSection(long index) {
    if (!mSections || index < 0 || index >= static_cast<long>(mSections->count())) return nullptr;
    auto* section = dynamic_cast<OFTableSectionDescription*>(mSections->objectAtIndex(static_cast<unsigned>(index)));
    return section ? section->footerView() : nullptr;
}

UIView* OFTableSequenceControllerHelper::tableViewViewForHeaderInSection(UITableView* table, long index) {
    if (!mSections || index < 0 || index >= static_cast<long>(mSections->count())) return nullptr;
    auto* section = dynamic_cast<OFTableSectionDescription*>(mSections->objectAtIndex(static_cast<unsigned>(index)));
    if (!section) return nullptr;
    // The plain header is made on first demand and stored in the section, so the height query
    // below and the later display share one view.
    if (!section->headerView() && table->style() == UITableViewStylePlain && usePlainTableSectionHeaders())
        section->setHeaderView(createPlainTableSectionHeader(index));
    return section->headerView();
}

UIView* OFTableSequenceControllerHelper::tableViewViewForFooterInSection(UITableView*, long index) {
    return getFooterForSection(index);
}

float OFTableSequenceControllerHelper::tableViewHeightForHeaderInSection(UITableView* table, long index) {
    // Asking for the view first may create it, so that its real height is used. Without a view, a
    // plain table that does not use these headers gets 0; otherwise a section with a title gets 38
    // and one without gets 0.
    if (UIView* header = tableViewViewForHeaderInSection(table, index)) return header->frame().size.height;
    if (table->style() == UITableViewStylePlain && !usePlainTableSectionHeaders()) return 0;
    return tableViewTitleForHeaderInSection(table, index).empty() ? 0 : 38;
}

float OFTableSequenceControllerHelper::tableViewHeightForFooterInSection(UITableView*, long index) {
    UIView* footer = getFooterForSection(index);
    return footer ? footer->frame().size.height : 0;
}

// Subclasses of the given class match as well. The result is an empty array, not null, when
// nothing matches or no meta data came.
NSArray* OFTableSequenceControllerHelper::getMetaDataOfType(const NSClass* cls) {
    NSMutableArray* found = NSMutableArray::array();
    if (mMetaDataObjects)
        for (NSObject* object : *mMetaDataObjects)
            if (object->isKindOfClass(cls)) found->addObject(object);
    return found;
}

// --- loading ----------------------------------------------------------------------------

void OFTableSequenceControllerHelper::_reloadTableData() {
    // The load-more name has to be on the last section before the table counts its rows, or the
    // row would be missing after the reload.
    _createAndDisplayPaginationControls();
    OFTableControllerHelper::_reloadTableData();
}

NSMutableArray* OFTableSequenceControllerHelper::_sectionsFromResources(OFPaginatedSeries* series) {
    // Meta data belongs to the latest answer only, so the old set goes even when the new series is
    // null. It is taken before the empty check below, so an answer without rows still delivers its
    // meta data.
    mMetaDataObjects = nullptr;
    if (!series) return nullptr;
    if (series->tableMetaDataObjects()) {
        mMetaDataObjects = series->tableMetaDataObjects();
        series->setTableMetaDataObjects(nullptr);
    }
    if (series->count() == 0) return nullptr;
    NSMutableArray* sections = NSMutableArray::array();
    // The first object decides how the series is read. Bare resources are wrapped in one untitled
    // section; if it is a section, the loop below takes sections only and skips other objects.
    if (!dynamic_cast<OFTableSectionDescription*>(series->objectAtIndex(0))) {
        sections->addObject(OFTableSectionDescription::sectionWithTitle("", OFPaginatedSeries::paginatedSeriesFromSeries(series)));
        return sections;
    }
    for (NSObject* object : *series) {
        auto* section = dynamic_cast<OFTableSectionDescription*>(object);
        if (!section) continue;
        // An empty section stays only if it has static cells or a leading cell to show.
        bool hasObjects = section->page() && section->page()->count() > 0;
        if (hasObjects || section->staticCellCount() > 0 || !getLeadingCellControllerNameForSection(section).empty())
            sections->addObject(section);
    }
    // Null stands for no sections, so callers need not handle an empty array as well.
    return sections->count() > 0 ? sections : nullptr;
}

void OFTableSequenceControllerHelper::_dropRowsWithoutCells(NSMutableArray* sections) {
    // A streaming section's rows are positions in the whole list: none can go.
    if (hasStreamingSections()) return;
    // Going backwards keeps the indexes still to be visited valid when a section is removed.
    for (unsigned s = sections->count(); s-- > 0;) {
        auto* section = dynamic_cast<OFTableSectionDescription*>(sections->objectAtIndex(s));
        OFPaginatedSeries* page = section ? section->page() : nullptr;
        if (!page || page->count() == 0) continue;
        NSMutableArray* objects = page->objects();
        NSMutableArray* kept = NSMutableArray::array();
        for (unsigned i = 0; i < objects->count(); ++i) {
            // A resource whose class and superclasses are all unmapped has no cell to make. Of
            // five rows with two such resources, three are kept in their order.
            if (!getCellControllerNameFromSection(objects, i).empty())
                kept->addObject(objects->objectAtIndex(i));
            else
                NSLog("%@ has no cell for a row of class %@: the row is left out", className(),
                      objects->objectAtIndex(i)->className());
        }
        if (kept->count() == objects->count()) continue;
        page->setObjects(kept);
        section->setPage(page);
        // A section emptied by this goes too, under the same conditions that
        // _sectionsFromResources uses.
        if (kept->count() == 0 && section->staticCellCount() == 0 && getLeadingCellControllerNameForSection(section).empty())
            sections->removeObjectAtIndex(s);
    }
}

void OFTableSequenceControllerHelper::_onDataLoaded(OFPaginatedSeries* series, bool incremental) {
    // The old array is retained because mSections may be replaced below, and the scroll position
    // is read before a reload can change it.
    Ref<NSMutableArray> old = mSections;
    bool atHead = _isScrolledToHead();
    onBeforeResourcesProcessed(series);
    Ref<NSMutableArray> fresh = _sectionsFromResources(series);
    onSectionsCreated(fresh);
    // Only the first page carries the header resource. It is taken out of its section so that it
    // is not shown as a row too.
    if (fresh && usesHeaderResource() && series && series->header() && series->header()->currentPage() == 1) {
        unsigned index = getHeaderResourceSectionIndex();
        if (index < fresh->count()) {
            auto* section = dynamic_cast<OFTableSectionDescription*>(fresh->objectAtIndex(index));
            if (section && section->page() && section->page()->count() > 0) {
                // Held here because removing it from the page may release the last other
                // reference.
                Ref<NSObject> headerResource(section->page()->objectAtIndex(0));
                section->page()->objects()->removeObjectAtIndex(0);
                section->setPage(section->page());
                onHeaderResourceDownloaded(headerResource);
                if (section->page()->count() == 0 && section->staticCellCount() == 0) fresh->removeObjectAtIndex(index);
            }
        }
        // Back to null when nothing is left, as the branches below expect.
        if (fresh->count() == 0) fresh = nullptr;
    }
    if (fresh) {
        _dropRowsWithoutCells(fresh);
        if (fresh->count() == 0) fresh = nullptr;
    }
    bool hadOld = old && old->count() > 0;
    // A streaming answer covers a window of the same list, so it may replace the sections without
    // a reload, provided that the section count is unchanged.
    bool streamingUpdate = hadOld && fresh && allowPagination() && hasStreamingSections() &&
                           old->count() == fresh->count();
    // The first data and a full refresh replace everything. An incremental answer gets here only
    // when there was nothing to add to.
    if (!hadOld || (!incremental && !streamingUpdate)) {
        mSections = fresh;
        if (fresh && fresh->count() > 0) _reloadTableData();
    } else if (streamingUpdate) {
        mSections = fresh;
        auto* last = dynamic_cast<OFTableSectionDescription*>(fresh->lastObject());
        unsigned lastIndex = fresh->count() - 1;
        if (last && last->page()) {
            OFPaginatedSeriesHeader* header = last->page()->header();
            // The items of the new page sit at their offset in the whole list: with offset 40 and
            // 20 items they are rows 40 to 59.
            unsigned offset = header && header->currentOffset() > 0 ? static_cast<unsigned>(header->currentOffset()) : 0;
            for (unsigned k = 0; k < last->page()->count(); ++k) {
                NSIndexPath* path = NSIndexPath::indexPathForRow(offset + k, lastIndex);
                auto* cell = dynamic_cast<OFTableCellHelper*>(tableView()->cellForRowAtIndexPath(path));
                // The table returns a cell only for a row on screen; the others pick up the new
                // page when they are next displayed.
                if (cell) _changeResource(last->page()->objectAtIndex(k), cell, offset + k);
            }
        }
    } else {
        // Here mSections stays the old array, and only the last section of the answer is merged
        // into its last section. The merge leaves out duplicates, so added can be smaller than the
        // page.
        auto* oldLast = dynamic_cast<OFTableSectionDescription*>(old->lastObject());
        auto* newLast = fresh ? dynamic_cast<OFTableSectionDescription*>(fresh->lastObject()) : nullptr;
        bool paginated = _isDataPaginated();
        unsigned added = 0;
        if (oldLast && newLast) {
            added = oldLast->addContentsOfSectionWhereUnique(newLast, true, !paginated);
            oldLast->matchupExpandedViews();
        }
        // A paginated list reloads even when nothing was added, which also passes through the
        // pagination controls again.
        if (paginated) {
            _reloadTableData();
        } else if (added > 0) {
            UITableView* table = tableView();
            bool fits = table->contentSize().height <= table->frame().size.height;
            unsigned oldCount = oldLast && oldLast->page() ? oldLast->page()->count() : 0;
            // A short list whose content fits the table is reloaded whole; from 16 items on, or
            // once it scrolls, the new rows are inserted with a fade.
            if (fits && oldCount < 16)
                _reloadTableData();
            else
                _appendNumItems(added, old->count() - 1);
        }
    }
    // A reader in the middle of the list is not moved and only sees the scroll indicators flash.
    // One at the head is brought back there, animated only if rows were shown before.
    if (!atHead)
        tableView()->flashScrollIndicators();
    else
        _scrollToTableHead(hadOld);
    onResourcesDownloaded(series);
}

// The items must already be in the section, because the table checks its row count against the
// insertions when the updates end.
void OFTableSequenceControllerHelper::_appendNumItems(unsigned count, unsigned sectionIndex) {
    UITableView* table = tableView();
    long rows = static_cast<long>(getNumCellsInSection(sectionIndex));
    auto* section = dynamic_cast<OFTableSectionDescription*>(mSections->objectAtIndex(sectionIndex));
    // New items come before the trailing cell. With 12 rows including that cell and a count of 3,
    // end is 11 and rows 8, 9 and 10 are inserted.
    long end = rows - (section && section->hasTrailingCell() ? 1 : 0);
    std::vector<NSIndexPath*> paths;
    for (long row = end - static_cast<long>(count); row < end; ++row)
        if (row >= 0) paths.push_back(NSIndexPath::indexPathForRow(row, sectionIndex));
    table->beginUpdates();
    table->insertRowsAtIndexPaths(paths, UITableViewRowAnimationFade);
    table->endUpdates();
}

// --- pagination -------------------------------------------------------------------------

bool OFTableSequenceControllerHelper::_isDataPaginated() {
    if (!allowPagination() || !mSections || mSections->count() == 0) return false;
    auto* last = dynamic_cast<OFTableSectionDescription*>(mSections->lastObject());
    // The series header of the last section is what marks a list as paginated; a series without
    // one gets no load-more row.
    return last && last->page() && last->page()->header();
}

void OFTableSequenceControllerHelper::_createAndDisplayPaginationControls() {
    // Streaming lists load as they scroll and need no load-more row.
    if (!_isDataPaginated() || hasStreamingSections()) return;
    auto* last = dynamic_cast<OFTableSectionDescription*>(mSections->lastObject());
    // A reload finds the name set by an earlier one, which is fine; another trailing cell in this
    // place would be lost, so it is refused.
    NSAssert(!last->hasTrailingCell() || last->trailingCellName() == kLoadMoreCellName,
             "Pagination requires the trailing cell of the desired section be empty");
    if (!last->hasTrailingCell()) last->setTrailingCellName(kLoadMoreCellName);
}

NSIndexPath* OFTableSequenceControllerHelper::_getPaginationCellIndexPath() {
    // The path comes from what the table currently reports, not from mSections, so it is the last
    // row as displayed. It is null for a table without rows.
    UITableView* table = tableView();
    long section = table->numberOfSections() - 1;
    if (section < 0) return nullptr;
    long row = table->numberOfRowsInSection(section) - 1;
    if (row < 0) return nullptr;
    return NSIndexPath::indexPathForRow(row, section);
}

void OFTableSequenceControllerHelper::_setPaginationCellIsLoading(bool loading) {
    NSIndexPath* path = _getPaginationCellIndexPath();
    if (path) {
        if (loading) tableView()->deselectRowAtIndexPath(path, true);
        if (auto* cell = dynamic_cast<OFTableSequenceControllerLoadMoreCell*>(tableView()->cellForRowAtIndexPath(path)))
            cell->setIsLoading(loading);
    }
    // Set even if the cell is off screen, because this flag is what blocks a second page request.
    mIsLoadingNextPage = loading;
}

void OFTableSequenceControllerHelper::onTrailingCellWasClickedForSection(OFTableSectionDescription* section) {
    onTrailingCellWasClickedForSection(section, nullptr, nullptr);
}

void OFTableSequenceControllerHelper::onTrailingCellWasClickedForSection(OFTableSectionDescription* section,
                                                                         OFInvocation* chainedSuccess,
                                                                         OFInvocation* chainedFailure) {
    // Only the last section can grow, and one page is fetched at a time. This also stops a null
    // section passed by doLoadMore.
    if (!mSections || mSections->count() == 0 || section != mSections->lastObject() || mIsLoadingNextPage) return;
    OFPaginatedSeriesHeader* header = section->page() ? section->page()->header() : nullptr;
    if (!header || header->isLastPageLoaded()) return;
    ++mNumLoadedPages;
    // Marked as loading before the request starts, so that even an immediate reply finds the flag
    // set and can clear it.
    _setPaginationCellIsLoading(true);
    OFTableReplyForwarder* forwarder = replyForwarder();
    doIndexActionWithPage(
        mNumLoadedPages,
        OFInvocation::invocationForTarget(forwarder, sel("_paginationRequestSucceeded:chainedDelegate:"), chainedSuccess),
        OFInvocation::invocationForTarget(forwarder, sel("_paginationRequestFailed:chainedDelegate:"), chainedFailure));
}

void OFTableSequenceControllerHelper::doLoadMore(OFInvocation* chainedSuccess, OFInvocation* chainedFailure) {
    if (!mSections || mSections->count() == 0) return;
    onTrailingCellWasClickedForSection(dynamic_cast<OFTableSectionDescription*>(mSections->lastObject()),
                                       chainedSuccess, chainedFailure);
}

void OFTableSequenceControllerHelper::_paginationRequestSucceeded(NSObject* series, NSObject* chained) {
    Ref<OFTableSequenceControllerHelper> keep(this);
    // Taken before the load, while the last row is still the load-more row.
    Ref<NSIndexPath> path = _getPaginationCellIndexPath();
    _setPaginationCellIsLoading(false);
    _onDataLoadedWrapper(series, true);
    // The load-more row is rebuilt with the new counts.
    UITableView* table = tableView();
    // The load may have changed the sections, so the old path is checked before it is used.
    if (path && path->section() < table->numberOfSections() &&
        path->row() < table->numberOfRowsInSection(path->section())) {
        table->beginUpdates();
        // Deleting and inserting the same path leaves the row count unchanged, which the table
        // requires at the end of the updates.
        table->deleteRowsAtIndexPaths({path.get()}, UITableViewRowAnimationFade);
        table->insertRowsAtIndexPaths({path.get()}, UITableViewRowAnimationFade);
        table->endUpdates();
    }
    // The chained invocation runs last, when the list already shows the new items.
    if (auto* next = dynamic_cast<OFInvocation*>(chained)) next->invokeWith(series);
}

void OFTableSequenceControllerHelper::_paginationRequestFailed(NSObject* data, NSObject* chained) {
    Ref<OFTableSequenceControllerHelper> keep(this);
    // Clearing the flag first lets the user tap the load-more row again.
    _setPaginationCellIsLoading(false);
    UIAlertView* alert = UIAlertView::alertWithTitle("", "VuzoVedev was unable to load more items. Please try again",
                                                     nullptr, "Ok", {});
    alert->show();
    onFailureInvocation()->invokeWith(data);
    if (auto* next = dynamic_cast<OFInvocation*>(chained)) next->invokeWith(data);
}

void OFTableSequenceControllerHelper::tableViewWillDisplayCell(UITableView*, UITableViewCell*, NSIndexPath*) {
    if (!hasStreamingSections()) return;
    // Each row that appears pushes the waiting request back, so a fast scroll ends in one request,
    // sent when no new row has appeared for kStreamingDelay.
    if (mCountdownToStreamingRequest && mCountdownToStreamingRequest->isValid()) {
        mCountdownToStreamingRequest->setFireDate(NSClock::monotonic() + kStreamingDelay);
        return;
    }
    mCountdownToStreamingRequest = NSTimer::scheduledTimerWithTimeInterval(
        kStreamingDelay, this, sel("_downloadCurrentStreamingPage"), nullptr, false);
}

void OFTableSequenceControllerHelper::_downloadCurrentStreamingPage() {
    Ref<OFTableSequenceControllerHelper> keep(this);
    std::vector<NSIndexPath*> visible = tableView()->indexPathsForVisibleRows();
    long r = visible.empty() ? 0 : visible.front()->row();
    // The window starts five rows above the first visible one, so a small scroll upwards finds
    // data: row 20 gives offset 15, row 6 gives 1, and rows 0 to 5 give 0.
    unsigned offset = r < 6 ? 0 : static_cast<unsigned>(r - 5);
    doIndexActionWithOffset(offset,
                            OFInvocation::invocationForTarget(replyForwarder(), sel("_streamingPaginationSucceeded:")),
                            nullptr);
    if (mCountdownToStreamingRequest) mCountdownToStreamingRequest->invalidate();
    // With the timer gone, the next row to appear starts a new countdown.
    mCountdownToStreamingRequest = nullptr;
}

void OFTableSequenceControllerHelper::cancelPendingReplies() {
    OFTableControllerHelper::cancelPendingReplies();
    // The countdown would otherwise start a new request after the cancel.
    if (mCountdownToStreamingRequest) mCountdownToStreamingRequest->invalidate();
    mCountdownToStreamingRequest = nullptr;
    // No reply will come to clear the flag, and leaving it set would block the load-more row for
    // good.
    mIsLoadingNextPage = false;
}

void OFTableSequenceControllerHelper::_streamingPaginationSucceeded(NSObject* series) {
    // Passed on as incremental, so that it goes through the same path as a page and can update the
    // visible cells without a full reload.
    _onDataLoadedWrapper(series, true);
}
