/*
 * Drives a table screen whose rows come from sections of loaded data. A request goes out through a
 * reply forwarder, the answer reaches _onDataLoadedWrapper, and the subclass turns it into
 * mSections in _onDataLoaded; header, empty-data footer and rows are then shown from that.
 * getCellForIndex serves both drawing and measuring, with rowData deciding what kind of row a
 * position is. Streaming lists count the whole list but hold one window of it, so positions are
 * shifted by the loaded offset before the page is read. mSections must agree with the table at
 * every reload, insertion or deletion, so it is changed first. A subclass has to supply the
 * overridables that end in forgotToOverride, at least those its paths reach.
 */
#include "OFTableControllerHelper.h"

#include <cstdlib>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "OFControllerLoaderObjC.h"
#include "OFDeadEndErrorController.h"
#include "OFImageLoader.h"
#include "OFNavigationController.h"
#include "OFPaginatedSeries.h"
#include "OFPaginatedSeriesHeader.h"
#include "UIKit/UIScreen.h"
#include "OFTableCellBackgroundView.h"
#include "OFTableCellHelper.h"
#include "OFTableControllerHeader.h"
#include "OFTableReplyForwarder.h"
#include "OFTableSectionDescription.h"
#include "OFTableView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"
#include "UIView+VuzoVedev.h"
#include "VuzoVedev.h"

// These methods are called by selector name, from invocations and notifications, so a name here
// must match the string given to sel(). The cast picks the one-argument overload of
// _onDataLoadedWrapper; the other also takes the incremental flag.
NS_IMPLEMENT_CLASS(OFTableControllerHelper, UITableViewController,
    cls.method("_onDataLoadedWrapper:", static_cast<void (OFTableControllerHelper::*)(NSObject*)>(
                                            &OFTableControllerHelper::_onDataLoadedWrapper));
    cls.method("_onDataFailedLoading:", &OFTableControllerHelper::_onDataFailedLoading);
    cls.method("_refreshDataIncrementally:", &OFTableControllerHelper::_refreshDataIncrementally);
    cls.method("_confirmDelete", &OFTableControllerHelper::_confirmDelete);
    // Presence asks the inbox on top to reload when a post is pushed.
    cls.method("reloadDataFromServer", &OFTableControllerHelper::reloadDataFromServer);
)

namespace {
// The userInfo entry under which a notification carries its new resources, read by
// _refreshDataIncrementally.
const char* const kPollerResourcesKey = "OFPollerNotificationKeyResources";

// Walks the whole view tree, the view before its subviews, since the field being edited may sit
// deep inside a cell.
void resignFirstRespondersInTable(UIView* view) {
    if (view->isFirstResponder()) view->resignFirstResponder();
    for (UIView* sub : view->subviews()) resignFirstRespondersInTable(sub);
}
}  // namespace

bool OFTableControllerHelper::initWithStyle(UITableViewStyle style) {
    return UITableViewController::initWithStyle(style);
}

// Cuts each tie through which something that outlives this controller could call back into it:
// replies, notifications, action sheets and the table's delegate and data source.
OFTableControllerHelper::~OFTableControllerHelper() {
    cancelPendingReplies();
    if (mObservingRefresh) NSNotificationCenter::defaultCenter()->removeObserver(this);
    // The delete prompt is opened with this controller as its delegate and may still be on screen.
    UIActionSheet::delegateWillGo(this);
    // The table is either in mMyTableView, when a container took its place as the view, or is the
    // view itself. Both cases are handled, here and just below.
    if (UITableView* table = mMyTableView ? mMyTableView.get() : nullptr) {
        table->setDelegate(nullptr);
        table->setDataSource(nullptr);
    }
    // viewIfLoaded is used so that tearing down does not load a view just to clear it.
    if (UIView* v = viewIfLoaded()) {
        if (auto* table = dynamic_cast<UITableView*>(v)) {
            table->setDelegate(nullptr);
            table->setDataSource(nullptr);
            table->setTableHeaderView(nullptr);
        }
    }
    if (mTableHeaderController && mTableHeaderController->viewIfLoaded())
        mTableHeaderController->viewIfLoaded()->removeFromSuperview();
    if (mTableHeaderView) mTableHeaderView->removeFromSuperview();
}

// Ends the program when a subclass lacks a required override. The abort runs whatever the assert
// does, so the stubs below that return a value need no return statement.
void OFTableControllerHelper::forgotToOverride(const char* selector) const {
    NSAssert(false, "Controller '%s' forgot to override '%s'", className().c_str(), selector);
    std::abort();
}

// --- required overridables ------------------------------------------------------

std::string OFTableControllerHelper::getNoDataFoundMessage() { forgotToOverride("getNoDataFoundMessage"); }
NSObject* OFTableControllerHelper::getService() { forgotToOverride("getService"); }
void OFTableControllerHelper::doIndexActionOnSuccessInvocation(OFInvocation*, OFInvocation*) {
    forgotToOverride("doIndexActionOnSuccessInvocation:onFailureInvocation:");
}
void OFTableControllerHelper::_onDataLoaded(OFPaginatedSeries*, bool) { forgotToOverride("_onDataLoaded:isIncremental:"); }
NSObject* OFTableControllerHelper::getResourceFromSection(NSMutableArray*, unsigned) {
    forgotToOverride("getResourceFromSection:atRow:");
}
std::string OFTableControllerHelper::getCellControllerNameFromSection(NSMutableArray*, unsigned) {
    forgotToOverride("getCellControllerNameFromSection:atRow:");
}
std::string OFTableControllerHelper::actionCellClassName() { forgotToOverride("actionCellClassName"); }
void OFTableControllerHelper::actionPressedForTag(int, NSIndexPath*) {
    forgotToOverride("actionPressedForTag:indexPath:");
}

// --- life cycle ------------------------------------------------------------------

void OFTableControllerHelper::loadView() {
    // A layout is used when there is one, but it counts only if it yields a table as the view.
    // Otherwise control falls through and a plain table is built in code.
    if (!nibName().empty()) {
        UITableViewController::loadView();
        if (dynamic_cast<UITableView*>(viewIfLoaded())) return;
    }
    // The size is provisional: the flexible width and height let the table follow its parent
    // later.
    CGRect frame = UIScreen::mainScreen()->bounds();
    auto* table = NSMakeAutoreleased<OFTableView>([&](OFTableView* t) { return t->initWithFrame(frame); });
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setTableView(table);
    setView(table);
}

void OFTableControllerHelper::viewDidLoad() {
    UITableViewController::viewDidLoad();
    UITableView* table = tableView();
    table->setDataSource(this);
    table->setDelegate(this);
    table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    // Measuring cells got their width from the table at the time they were loaded, so a newly
    // loaded view starts without them.
    mHelperCellsForHeight.clear();
    view()->setBackgroundColor(UIColor::clearColor());
    view()->setOpaque(false);
    // With a background view the roles change: the container becomes the controller's view and the
    // table its subview. Code after this must reach the table through tableView(), not view().
    if (UIView* container = getBackgroundView()) {
        mContainerView = container;
        container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        container->setAutoresizesSubviews(true);
        // The table's frame is now read in the container's coordinates, so its origin goes to zero
        // while its size stays.
        CGRect frame = table->frame();
        frame.origin = CGPointZero;
        table->setFrame(frame);
        container->addSubview(table);
        // Must come while the table is still the current view, because setView picks it up from
        // there into mMyTableView.
        setView(container);
    }
}

// Remembers the table when a view that is not a table replaces it. This happens once: a table
// already remembered is kept, whatever views follow.
void OFTableControllerHelper::setView(UIView* view) {
    if (!dynamic_cast<UITableView*>(view) && !mMyTableView) {
        if (auto* current = dynamic_cast<UITableView*>(viewIfLoaded())) mMyTableView = current;
    }
    UITableViewController::setView(view);
}

// The remembered table goes first, since after setView with a container the controller's view is
// no longer a table.
UITableView* OFTableControllerHelper::tableView() {
    if (mMyTableView) return mMyTableView;
    return UITableViewController::tableView();
}

void OFTableControllerHelper::viewWillAppear(bool animated) {
    UITableView* table = tableView();
    // With sections present the rows stay as they are and just the selection left from the last
    // visit fades. Without them the table is reloaded, so it asks for its counts afresh.
    if (mSections && mSections->count() > 0) {
        if (NSIndexPath* selected = table->indexPathForSelectedRow()) table->deselectRowAtIndexPath(selected, animated);
    } else {
        table->reloadData();
    }
    // The flag pairs each registration with one removal in viewWillDisappear. Without it a second
    // appearance in a row would register twice and handle each notification twice.
    if (shouldRefreshAfterNotification() && !mObservingRefresh) {
        NSNotificationCenter::defaultCenter()->addObserver(this, sel("_refreshDataIncrementally:"),
                                                           getNotificationToRefreshAfter(), nullptr);
        mObservingRefresh = true;
    }
    // A list that does not load by itself shows its header and a not-loaded-yet message until
    // something else starts the load.
    if (!autoLoadData() && _shouldRefresh()) {
        _createAndDisplayTableHeader();
        _displayEmptyDataSetView(nullptr, getDataNotLoadedYetMessage());
    }
}

void OFTableControllerHelper::viewDidAppear(bool animated) {
    UITableViewController::viewDidAppear(animated);
    // Loading starts after the screen has appeared. A list that already has sections loads again
    // only if shouldAlwaysRefreshWhenShown says so.
    if (autoLoadData() && _shouldRefresh()) _refreshData();
}

void OFTableControllerHelper::viewWillDisappear(bool animated) {
    UITableViewController::viewWillDisappear(animated);
    // Ends text editing in the table, so that no field keeps the focus once the screen is gone.
    if (UIView* v = viewIfLoaded()) resignFirstRespondersInTable(v);
    hideLoadingScreen();
    if (mObservingRefresh) {
        NSNotificationCenter::defaultCenter()->removeObserver(this, getNotificationToRefreshAfter(), nullptr);
        mObservingRefresh = false;
    }
}

void OFTableControllerHelper::viewDidDisappear(bool animated) {
    UITableViewController::viewDidDisappear(animated);
    // Popped: what its requests answer no longer concerns anyone.
    UINavigationController* nav = navigationController();
    // A controller covered by another one is still in the stack and keeps its pending replies.
    // Without a navigation controller it counts as gone.
    bool inStack = false;
    if (nav)
        for (UIViewController* c : nav->viewControllers()) inStack = inStack || c == this;
    if (!inStack) cancelPendingReplies();
}

bool OFTableControllerHelper::shouldAutorotateToInterfaceOrientation(int orientation) const {
    // Just the dashboard's current orientation is accepted, so the table does not turn on its own.
    return orientation == VuzoVedev::getDashboardOrientation();
}

// --- loading -----------------------------------------------------------------------

OFTableReplyForwarder* OFTableControllerHelper::replyForwarder() {
    // Made on first use, and again after cancelPendingReplies, so later requests get a forwarder
    // of their own and are not affected by an earlier cancel.
    if (!mForwarder) mForwarder = OFTableReplyForwarder::forwarderTo(this);
    return mForwarder;
}

// Invocations already handed out were built with this forwarder as their target. It is therefore
// detached before the reference is dropped; dropping alone would not tell it to stop.
void OFTableControllerHelper::cancelPendingReplies() {
    if (mForwarder) mForwarder->detach();
    mForwarder = nullptr;
}

// The target is the forwarder and not the controller, which lets cancelPendingReplies cut off a
// request already under way.
OFInvocation* OFTableControllerHelper::onSuccessInvocation() {
    return OFInvocation::invocationForTarget(replyForwarder(), sel("_onDataLoadedWrapper:"));
}

OFInvocation* OFTableControllerHelper::onFailureInvocation() {
    return OFInvocation::invocationForTarget(replyForwarder(), sel("_onDataFailedLoading:"));
}

// True until a first load has set mSections. An array that exists but is empty counts as loaded.
bool OFTableControllerHelper::_shouldRefresh() { return !mSections || shouldAlwaysRefreshWhenShown(); }

// The indicator goes up before the request, so that even an answer given at once finds it there to
// hide. Both the success and the failure path take it down.
void OFTableControllerHelper::_refreshData() {
    showLoadingScreen();
    onRefreshingData();
    doIndexActionOnSuccessInvocation(onSuccessInvocation(), onFailureInvocation());
}

// Common end of full and incremental loads. The subclass fills mSections in _onDataLoaded, and
// what it holds afterwards decides between the rows and the empty-data view.
void OFTableControllerHelper::_onDataLoadedWrapper(NSObject* data, bool incremental) {
    // Holds the controller until the method ends, since the overrides called below could release
    // the last other reference to it.
    Ref<OFTableControllerHelper> keep(this);
    hideLoadingScreen();
    // An answer that is not a series, null included, becomes an empty one, so _onDataLoaded always
    // gets a series.
    auto* series = dynamic_cast<OFPaginatedSeries*>(data);
    if (!series) series = OFPaginatedSeries::paginatedSeries();
    _onDataLoaded(series, incremental);
    _createAndDisplayTableHeader();
    if (!mSections || mSections->count() == 0) {
        if (shouldDisplayEmptyDataSet()) _displayEmptyDataSetView(getNoDataFoundViewController(), getNoDataFoundMessage());
        _reloadTableData();
    } else {
        // This branch does not reload the table; showing the new rows is up to _onDataLoaded.
        _removeEmptyDataSetView();
    }
}

// mSections is left alone. If nothing was ever loaded it stays null, so _shouldRefresh remains
// true and the next appearance of an auto-loading list tries again.
void OFTableControllerHelper::_onDataFailedLoading(NSObject*) { hideLoadingScreen(); }

// Turns a notification into a small series and sends it down the same path as a server reply,
// marked incremental. With no resources, or none valid, the series is empty but is still passed
// on.
void OFTableControllerHelper::_refreshDataIncrementally(NSObject* object) {
    auto* notification = dynamic_cast<NSNotification*>(object);
    OFPaginatedSeries* series = OFPaginatedSeries::paginatedSeries();
    NSDictionary* info = notification ? notification->userInfo() : nullptr;
    // A missing notification, missing userInfo or a value that is not an array ends as null here
    // and skips the loop.
    if (auto* resources = dynamic_cast<NSArray*>(info ? info->objectForKey(kPollerResourcesKey) : nullptr)) {
        for (NSObject* resource : *resources)
            if (isNotificationResourceValid(resource)) series->addObject(resource);
    }
    _onDataLoadedWrapper(series, true);
}

void OFTableControllerHelper::showLoadingScreen() {
    // The indicator belongs to the navigation controller; under any other kind of parent this does
    // nothing.
    if (auto* nav = dynamic_cast<OFNavigationController*>(navigationController())) nav->showLoadingIndicator();
}

void OFTableControllerHelper::hideLoadingScreen() {
    if (auto* nav = dynamic_cast<OFNavigationController*>(navigationController())) nav->hideLoadingIndicator();
}

// The names are filled in first, because the reload makes the table ask for cells and
// getCellForIndex reads those names.
void OFTableControllerHelper::_reloadTableData() {
    _createSectionLeadingAndTrailingCells();
    tableView()->reloadData();
}

void OFTableControllerHelper::_createSectionLeadingAndTrailingCells() {
    if (!mSections) return;
    for (NSObject* object : *mSections) {
        auto* section = dynamic_cast<OFTableSectionDescription*>(object);
        if (!section) continue;
        // A cell name the section already has is kept; the controller's choice fills the gaps, so
        // repeated calls change nothing that is set.
        if (!section->hasLeadingCell()) section->setLeadingCellName(getLeadingCellControllerNameForSection(section));
        if (!section->hasTrailingCell())
            section->setTrailingCellName(getTrailingCellControllerNameForSection(section));
    }
}

// Can be called after each load: a header that exists is kept. A controller name wins over a view
// name, and with neither the table's header is taken away.
void OFTableControllerHelper::_createAndDisplayTableHeader() {
    std::string controllerName = getTableHeaderControllerName();
    std::string viewName = getTableHeaderViewName();
    UITableView* table = tableView();
    if (!controllerName.empty()) {
        if (mTableHeaderController) return;
        mTableHeaderView = nullptr;
        mTableHeaderController = OFControllerLoaderObjC::loader()->load(controllerName, this);
        // A failed load leaves the member null, so the next call tries again.
        if (!mTableHeaderController) return;
        onTableHeaderCreated(mTableHeaderController);
        // Sized before it is handed to the table, which takes the header's height when the header
        // is set.
        if (auto* resizable = dynamic_cast<OFTableControllerHeader*>(mTableHeaderController.get()))
            resizable->resizeView(view());
        table->setTableHeaderView(mTableHeaderController->view());
    } else if (!viewName.empty()) {
        if (mTableHeaderView) return;
        mTableHeaderController = nullptr;
        mTableHeaderView = OFControllerLoaderObjC::loader()->loadView(viewName, this);
        if (!mTableHeaderView) return;
        // This kind of header has no controller, so the hook gets null and overrides must allow
        // for it.
        onTableHeaderCreated(nullptr);
        table->setTableHeaderView(mTableHeaderView);
    } else if (table->tableHeaderView()) {
        table->setTableHeaderView(nullptr);
    }
}

// Shows a controller's view as the table footer. The message is used just for the built-in screen;
// a controller passed in shows its own content.
void OFTableControllerHelper::_displayEmptyDataSetView(UIViewController* controller, const std::string& message) {
    mEmptyTableController = controller;
    if (!controller) {
        UIViewController* loaded = OFControllerLoaderObjC::loader()->load("EmptyDataSet");
        auto* deadEnd = dynamic_cast<OFDeadEndErrorController*>(loaded);
        // Without its layout the empty-data screen is a plain dead-end screen.
        if (!deadEnd) deadEnd = NSCreate<OFDeadEndErrorController>();
        deadEnd->setMessage(message);
        mEmptyTableController = deadEnd;
    }
    UITableView* table = tableView();
    UIViewController* empty = mEmptyTableController;
    // Called by hand because the controller is never pushed or presented; only its view is
    // borrowed.
    empty->viewWillAppear(false);
    UIView* emptyView = empty->view();
    CGRect frame = emptyView->frame();
    // Keeps the view's own vertical origin but takes the width and height of the table, so it
    // fills the list area.
    emptyView->setFrame(CGRectMake(0, frame.origin.y, table->frame().size.width, table->frame().size.height));
    table->setTableFooterView(emptyView);
    onTableFooterCreated(empty);
    table->reloadData();
}

// Does nothing unless an empty-data view is up, so a footer set by other code is not removed.
void OFTableControllerHelper::_removeEmptyDataSetView() {
    if (!mEmptyTableController) return;
    mEmptyTableController = nullptr;
    tableView()->setTableFooterView(nullptr);
}

// --- context and helpers -------------------------------------------------------------

OFUser* OFTableControllerHelper::getPageContextUser() {
    // Null when the list is not inside an OFNavigationController, so callers must check the
    // result.
    auto* nav = dynamic_cast<OFNavigationController*>(navigationController());
    return nav ? nav->currentUser() : nullptr;
}

bool OFTableControllerHelper::isInHiddenTab() {
    auto* nav = dynamic_cast<OFNavigationController*>(navigationController());
    return nav && nav->isInHiddenTab();
}

// Creates the array on first use, which also makes _shouldRefresh treat the list as loaded. The
// index may be at most the current number of sections.
void OFTableControllerHelper::insertSection(OFTableSectionDescription* section, unsigned index) {
    if (!mSections) mSections = NSMutableArray::array();
    mSections->insertObject(section, index);
}

// Searches in order and returns the first match; null means no such section, or nothing loaded
// yet.
OFTableSectionDescription* OFTableControllerHelper::getSectionWithIdentifier(const std::string& identifier) {
    if (!mSections) return nullptr;
    for (NSObject* object : *mSections) {
        auto* section = dynamic_cast<OFTableSectionDescription*>(object);
        if (section && section->identifier() == identifier) return section;
    }
    return nullptr;
}

// Null sections or a null path give null, but a section index out of range is a caller's error and
// asserts. Callers that may hold an outdated path must check the range first, as _confirmDelete
// does.
OFTableSectionDescription* OFTableControllerHelper::getSectionForIndexPath(NSIndexPath* path) {
    if (!mSections || !path) return nullptr;
    long index = path->section();
    NSAssert(index >= 0 && index < static_cast<long>(mSections->count()), "invalid section index %d in class %s",
             static_cast<int>(index), className().c_str());
    return dynamic_cast<OFTableSectionDescription*>(mSections->objectAtIndex(static_cast<unsigned>(index)));
}

unsigned OFTableControllerHelper::getNumCellsInSection(long index) {
    if (!mSections) return 0;
    NSAssert(index >= 0 && index < static_cast<long>(mSections->count()), "invalid section index %d in class %s",
             static_cast<int>(index), className().c_str());
    auto* section = dynamic_cast<OFTableSectionDescription*>(mSections->objectAtIndex(static_cast<unsigned>(index)));
    if (!section) return 0;
    // A streaming section reports the length of the whole list, so the scroll range is right
    // before the rows have arrived; others report what the page holds.
    return hasStreamingSections() ? section->countEntireItemSet() : section->countPageItems();
}

// Adds up page items for streaming lists too, so there it counts what is loaded, unlike
// getNumCellsInSection.
unsigned OFTableControllerHelper::getNumCellsInTable() {
    unsigned total = 0;
    if (!mSections) return 0;
    for (NSObject* object : *mSections)
        if (auto* section = dynamic_cast<OFTableSectionDescription*>(object)) total += section->countPageItems();
    return total;
}

// Returns the resource behind a row, or null if it is not loaded, so callers must expect null.
NSObject* OFTableControllerHelper::getCellAtIndexPath(NSIndexPath* path) {
    OFTableSectionDescription* section = getSectionForIndexPath(path);
    if (!section || !section->page()) return nullptr;
    OFTableRowData data = rowData(section, static_cast<unsigned>(path->row()));
    long index = static_cast<long>(data.index);
    // In a streaming list data.index is a position in the whole list and the page starts at the
    // loaded offset. With offset 50, index 55 reads page entry 5, while index 10 gives -40 and so
    // null.
    if (hasStreamingSections()) index -= static_cast<long>(_getLoadedBaseRowIndex());
    if (index < 0 || index >= static_cast<long>(section->page()->count())) return nullptr;
    return section->page()->objectAtIndex(static_cast<unsigned>(index));
}

// The offset is read from the first section's page header. No section, page or header, or a
// negative offset, counts as 0.
unsigned OFTableControllerHelper::_getLoadedBaseRowIndex() {
    if (!mSections || mSections->count() == 0) return 0;
    auto* first = dynamic_cast<OFTableSectionDescription*>(mSections->objectAtIndex(0));
    OFPaginatedSeriesHeader* header = first && first->page() ? first->page()->header() : nullptr;
    int offset = header ? header->currentOffset() : 0;
    return offset > 0 ? static_cast<unsigned>(offset) : 0;
}

unsigned OFTableControllerHelper::_getNumItemsLoaded() {
    if (!mSections || mSections->count() == 0) return 0;
    auto* first = dynamic_cast<OFTableSectionDescription*>(mSections->objectAtIndex(0));
    return first && first->page() ? first->page()->count() : 0;
}

// A streaming cell also gets its position, because its resource may not have arrived yet.
void OFTableControllerHelper::_changeResource(NSObject* resource, OFTableCellHelper* cell, unsigned index) {
    if (!cell) return;
    if (hasStreamingSections())
        cell->changeResourceWithCellIndex(resource, index);
    else
        cell->changeResource(resource);
}

// Null means no header view: the index is out of range or the section has no title. The layout
// must give its title label tag 1.
UIView* OFTableControllerHelper::createPlainTableSectionHeader(long index) {
    if (!mSections || index < 0 || index >= static_cast<long>(mSections->count())) return nullptr;
    auto* section = dynamic_cast<OFTableSectionDescription*>(mSections->objectAtIndex(static_cast<unsigned>(index)));
    if (!section || section->title().empty()) return nullptr;
    UIView* header = OFControllerLoaderObjC::loader()->loadView("PlainTableSectionHeader", this);
    if (auto* label = dynamic_cast<UILabel*>(header ? header->viewWithTag(1) : nullptr)) label->setText(section->title());
    return header;
}

bool OFTableControllerHelper::_isScrolledToHead() {
    // An empty list counts as being at its head, and so does one with no visible rows.
    if (!mSections || mSections->count() == 0) return true;
    std::vector<NSIndexPath*> visible = tableView()->indexPathsForVisibleRows();
    if (visible.empty()) return true;
    NSIndexPath* last = visible.back();
    // When new content comes in at the bottom, the head is the last row of the last section. With
    // 3 sections and 10 rows in the last, that is section 2, row 9.
    if (isNewContentShownAtBottom()) {
        long lastSection = static_cast<long>(mSections->count()) - 1;
        return last->section() == lastSection &&
               last->row() == tableView()->numberOfRowsInSection(lastSection) - 1;
    }
    return last->section() == 0 && last->row() == 0;
}

// Scrolls to the end where new content appears. The target stays a zero rectangle if there is
// nothing to aim at, and then the table does not move.
void OFTableControllerHelper::_scrollToTableHead(bool animated) {
    if (!mSections || mSections->count() == 0) return;
    UITableView* table = tableView();
    CGRect target = CGRectZero;
    if (isNewContentShownAtBottom()) {
        // The table is asked for its own counts rather than mSections, so the row aimed at is one
        // the table knows.
        long lastSection = table->numberOfSections() - 1;
        // The empty-data view, still the footer while the first rows come in,
        // is not the list's end: aimed at, it would leave the offset past the
        // rows once it goes.
        if (table->tableFooterView() && !mEmptyTableController)
            target = table->tableFooterView()->frame();
        else if (lastSection >= 0 && table->numberOfRowsInSection(lastSection) > 0)
            target = table->rectForRowAtIndexPath(
                NSIndexPath::indexPathForRow(table->numberOfRowsInSection(lastSection) - 1, lastSection));
    } else {
        // The header lies above the first row, so it is preferred when there is one.
        if (table->tableHeaderView())
            target = table->tableHeaderView()->frame();
        else if (table->numberOfSections() > 0 && table->numberOfRowsInSection(0) > 0)
            target = table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    }
    if (!CGRectEqualToRect(target, CGRectZero)) table->scrollRectToVisible(target, animated);
}

// --- rows and cells --------------------------------------------------------------------

OFTableRowData OFTableControllerHelper::rowData(OFTableSectionDescription* section, unsigned row) {
    OFTableRowData data = section->gatherDataForRow(row);
    // A streaming section holds only the window of rows loaded last; every
    // other row of the whole list is a resource row by its own position,
    // shown by the streaming cell until its page arrives.
    if (hasStreamingSections() && (data.kind == OFTableRowKindResource || data.kind == OFTableRowKindPastTheEnd)) {
        unsigned first = section->hasLeadingCell() ? 1 : 0;
        // The entire count includes the leading and trailing cells. With both present and a count
        // of 102, first is 1 and end is 101: row 1 becomes index 0 and row 100 index 99, while
        // rows 0 and 101 keep what the section said.
        unsigned end = section->countEntireItemSet() - (section->hasTrailingCell() ? 1 : 0);
        if (row >= first && row < end) return {row - first, OFTableRowKindResource};
    }
    return data;
}

// Loads a new cell from its layout. The layout's class must derive from OFTableCellHelper.
OFTableCellHelper* OFTableControllerHelper::loadCell(const std::string& name) {
    UITableViewCell* loaded = OFControllerLoaderObjC::loader()->loadCell(name, this);
    auto* cell = dynamic_cast<OFTableCellHelper*>(loaded);
    NSAssert(cell != nullptr, "Expected UITableCellView named '%s' to be derived from '%s' but was '%s'", name,
             "OFTableCellHelper", loaded ? loaded->className().c_str() : "nil");
    cell->setOwningTable(this);
    CGRect frame = cell->frame();
    // A measuring cell is never added to the table, so nothing else would give it the table's
    // width, on which its height may depend.
    frame.size.width = tableView()->frame().size.width;
    cell->setFrame(frame);
    return cell;
}

OFTableCellHelper* OFTableControllerHelper::helperCellNamed(const std::string& name) const {
    auto it = mHelperCellsForHeight.find(name);
    return it == mHelperCellsForHeight.end() ? nullptr : it->second.get();
}

// Builds the cell for a row in one of two ways: a reusable cell to display, or, with
// useHelperCell, a shared cell kept just to read its height. Both use the same choice of name and
// resource, so the measured height fits the shown cell.
UITableViewCell* OFTableControllerHelper::getCellForIndex(NSIndexPath* path, UITableView* table, bool useHelperCell) {
    long row = path->row();
    OFTableSectionDescription* section = getSectionForIndexPath(path);
    if (!section) return nullptr;
    bool streaming = hasStreamingSections();
    long count = streaming ? section->countEntireItemSet() : section->countPageItems();
    // With new content at the bottom the order is turned round: of 10 rows, row 0 shows item 9 and
    // row 9 shows item 0.
    long r = isNewContentShownAtBottom() ? count - 1 - row : row;
    NSAssert(streaming || r < count,
             "Somehow we are requesting a cell outside of the number of rows we have. (expecting %d but only have %d)",
             static_cast<int>(r), static_cast<int>(count));
    // The reversed form goes negative when the row is past the count, for instance 3 - 1 - 4 = -2.
    // Clamping keeps the unsigned cast from wrapping to a huge number.
    if (r < 0) r = 0;
    OFTableRowData data = rowData(section, static_cast<unsigned>(r));
    // Taken from the row on screen, not from r, to match the striping in
    // toggleExpansionAtIndexPath.
    bool odd = (row % 2) != 0;
    NSMutableArray* objects = section->page() ? section->page()->objects() : nullptr;
    std::string cellName;
    NSObject* resource = nullptr;
    switch (data.kind) {
        case OFTableRowKindLeadingCell:
            cellName = section->leadingCellName();
            // Leading and trailing cells describe the section as a whole, so the section itself is
            // their resource.
            resource = section;
            break;
        case OFTableRowKindStaticCell: {
            // Static cells are ready-made objects: they are not reused or given a resource. One of
            // another class is returned without being configured, as configureCell ignores null.
            auto* cell = dynamic_cast<OFTableCellHelper*>(section->staticCells()->objectAtIndex(data.index));
            configureCell(cell, false, false, odd);
            return cell ? cell : dynamic_cast<UITableViewCell*>(section->staticCells()->objectAtIndex(data.index));
        }
        case OFTableRowKindResource:
            cellName = getCellControllerNameFromSection(objects, data.index);
            resource = getResourceFromSection(objects, data.index);
            break;
        case OFTableRowKindExpandedView:
            cellName = actionCellClassName();
            // The action row uses the resource its index names, so its buttons act on the item it
            // was opened for.
            resource = getResourceFromSection(objects, data.index);
            break;
        case OFTableRowKindTrailingCell:
            cellName = section->trailingCellName();
            resource = section;
            break;
        default:
            // A row past the end of a section also lands here, since it has no cell to show.
            NSException::raise("NSTypeException", "Unhandledn cell type");
    }
    bool leading = data.kind == OFTableRowKindLeadingCell;
    bool trailing = data.kind == OFTableRowKindTrailingCell;
    if (!useHelperCell) {
        // The cell name doubles as the reuse identifier, so a recycled cell has the right layout
        // but still holds another row's content until changeResource below.
        auto* cell = dynamic_cast<OFTableCellHelper*>(table->dequeueReusableCellWithIdentifier(cellName));
        if (!cell) cell = loadCell(cellName);
        configureCell(cell, leading, trailing, odd);
        if (!streaming)
            cell->changeResource(resource);
        else
            _changeResource(resource, cell, static_cast<unsigned>(r));
        // The hooks run after the resource is set, and just for cells to be displayed, never for
        // measuring.
        if (leading) onLeadingCellWasLoaded(cell, section);
        if (trailing) onTrailingCellWasLoaded(cell, section);
        return cell;
    }
    OFTableCellHelper* cell = helperCellNamed(cellName);
    bool fresh = false;
    if (!cell) {
        cell = loadCell(cellName);
        mHelperCellsForHeight[cellName] = cell;
        fresh = true;
    }
    // A cell of constant height is filled once, when new, and then returned as it is. With 100
    // rows of such a cell, measuring costs one load and one fill; other cells are filled again for
    // each row.
    if (fresh || !cell->hasConstantHeight()) {
        configureCell(cell, leading, trailing, odd);
        // One change per measurement: the streaming form when streaming.
        _changeResource(resource, cell, static_cast<unsigned>(r));
    }
    return cell;
}

bool OFTableControllerHelper::isCellLeadingOrTrailingAtPath(NSIndexPath* path) {
    OFTableRowKind kind = cellTypeAtIndexPath(path);
    return kind == OFTableRowKindLeadingCell || kind == OFTableRowKindTrailingCell;
}

OFTableRowKind OFTableControllerHelper::cellTypeAtIndexPath(NSIndexPath* path) {
    OFTableSectionDescription* section = getSectionForIndexPath(path);
    // A path without a section answers as past the end, so it is neither leading nor trailing.
    if (!section) return OFTableRowKindPastTheEnd;
    return section->gatherDataForRow(static_cast<unsigned>(path->row())).kind;
}

bool OFTableControllerHelper::isExpandedAtIndexPath(NSIndexPath* path) {
    OFTableSectionDescription* section = getSectionForIndexPath(path);
    if (!section) return false;
    OFTableRowData data = section->gatherDataForRow(static_cast<unsigned>(path->row()));
    // True for the resource row that was opened; the action row beneath it answers false.
    return data.kind == OFTableRowKindResource && section->isExpandedView(data.index);
}

// Opens or closes the action row under a resource row. The path must name a resource row; anything
// else asserts.
void OFTableControllerHelper::toggleExpansionAtIndexPath(NSIndexPath* path) {
    OFTableSectionDescription* section = getSectionForIndexPath(path);
    OFTableRowData data = section ? section->gatherDataForRow(static_cast<unsigned>(path->row())) : OFTableRowData{};
    NSAssert(section && data.kind == OFTableRowKindResource, "Trying to expand a non-resource cell");
    bool wasOpen = section->isExpandedView(data.index);
    // The section changes before the table does: on inserting or deleting rows the table asks for
    // its counts again, and they must already include the change.
    section->setExpandedView(data.index, !wasOpen);
    // The action row sits directly beneath its resource: for row 4 it is row 5, inserted or
    // deleted.
    NSIndexPath* below = NSIndexPath::indexPathForRow(path->row() + 1, path->section());
    UITableView* table = tableView();
    if (wasOpen)
        table->deleteRowsAtIndexPaths({below}, UITableViewRowAnimationFade);
    else
        table->insertRowsAtIndexPaths({below}, UITableViewRowAnimationFade);
    // The rows below moved by one: their odd and even skins swap.
    table->layoutIfNeeded();
    for (NSIndexPath* shown : table->indexPathsForVisibleRows()) {
        // Rows above the toggled one and in other sections keep their place. Those out of sight
        // need nothing, as getCellForIndex sets their skin when they come into view.
        if (shown->section() != path->section() || shown->row() <= path->row()) continue;
        auto* cell = dynamic_cast<OFTableCellHelper*>(table->cellForRowAtIndexPath(shown));
        OFTableRowKind kind = cellTypeAtIndexPath(shown);
        configureCell(cell, kind == OFTableRowKindLeadingCell, kind == OFTableRowKindTrailingCell, shown->row() % 2 != 0);
    }
}

// Gives a cell its normal and selected background. It runs each time a cell is shown, because a
// recycled cell may carry the skin of another kind of row.
void OFTableControllerHelper::configureCell(OFTableCellHelper* cell, bool leading, bool trailing, bool odd) {
    if (!cell) return;
    // Such a cell does all its own styling, and nothing below touches it.
    if (cell->wantsToConfigureSelf()) {
        cell->configureSelfAsLeading(leading, trailing, odd);
        return;
    }
    auto* background = dynamic_cast<OFTableCellBackgroundView*>(cell->backgroundView());
    auto* selected = dynamic_cast<OFTableCellBackgroundView*>(cell->selectedBackgroundView());
    // The two are replaced as a pair if either is missing or of another class; otherwise the
    // existing views are reused and get new images.
    if (!background || !selected) {
        background = OFTableCellBackgroundView::defaultBackgroundView();
        selected = OFTableCellBackgroundView::defaultBackgroundView();
        cell->setBackgroundView(background);
        cell->setSelectedBackgroundView(selected);
    }
    std::string normal, highlighted;
    bool touches = cell->isUserInteractionEnabled();
    // A leading or trailing cell that takes no touches has the same image for both states, so it
    // never looks pressed. One that does take touches is striped and highlighted like an ordinary
    // row.
    if (leading && !touches) {
        normal = highlighted = "OFLeadingCellBackground.png";
    } else if (trailing && !touches) {
        normal = highlighted = "OFTableCellDefaultBackground.png";
    } else if (odd) {
        normal = "OFTableCellDefaultBackgroundOdd.png";
        highlighted = "OFTableCellDefaultBackgroundOddSelected.png";
    } else {
        normal = "OFTableCellDefaultBackground.png";
        highlighted = "OFTableCellDefaultBackgroundSelected.png";
    }
    background->setImage(OFImageLoader::loadImage(normal));
    selected->setImage(OFImageLoader::loadImage(highlighted));
}

// --- data source and delegate ------------------------------------------------------------

long OFTableControllerHelper::numberOfSectionsInTableView(UITableView*) {
    // The table is told of one section even when there are none; the row count below then answers
    // 0 for it.
    return mSections && mSections->count() > 0 ? static_cast<long>(mSections->count()) : 1;
}

long OFTableControllerHelper::tableViewNumberOfRowsInSection(UITableView*, long section) {
    // Needed because the table asks about section 0 of an empty list, which getNumCellsInSection
    // would reject with an assert.
    if (!mSections || mSections->count() == 0) return 0;
    return getNumCellsInSection(section);
}

std::string OFTableControllerHelper::tableViewTitleForHeaderInSection(UITableView*, long index) {
    // The same stand-alone section 0 has no entry in mSections, so it gets an empty title.
    if (!mSections || index < 0 || index >= static_cast<long>(mSections->count())) return "";
    auto* section = dynamic_cast<OFTableSectionDescription*>(mSections->objectAtIndex(static_cast<unsigned>(index)));
    return section ? section->title() : "";
}

UITableViewCell* OFTableControllerHelper::tableViewCellForRowAtIndexPath(UITableView* table, NSIndexPath* path) {
    return getCellForIndex(path, table, false);
}

std::vector<std::string> OFTableControllerHelper::sectionIndexTitlesForTableView(UITableView*) {
    // An empty list shows no index strip. Otherwise it has 27 entries, A to Z and the number sign,
    // whether or not a section exists for each.
    if (!isAlphabeticalList() || getNumCellsInTable() == 0) return {};
    std::vector<std::string> titles;
    for (char c = 'A'; c <= 'Z'; ++c) titles.emplace_back(1, c);
    titles.emplace_back("#");
    return titles;
}

// Finds the section to jump to, relying on sections sorted by title. With A, D and S, the letter B
// matches none but comes before D, so it gives 1; T comes after them all and gives the last, 2.
long OFTableControllerHelper::tableViewSectionForSectionIndexTitle(UITableView*, const std::string& title, long) {
    if (!isAlphabeticalList() || !mSections || mSections->count() == 0) return 0;
    long count = static_cast<long>(mSections->count());
    for (long i = 0; i < count; ++i) {
        auto* section = dynamic_cast<OFTableSectionDescription*>(mSections->objectAtIndex(static_cast<unsigned>(i)));
        const std::string sectionTitle = section ? section->title() : "";
        if (title.empty() || sectionTitle == title) return i;
        // The number sign is left out of this comparison, as it sorts before the letters but
        // stands at the end of the strip. Without a section of that title it leads to the last
        // one.
        if (title[0] != '#' && !sectionTitle.empty() && title[0] < sectionTitle[0]) return i;
    }
    return count - 1;
}

bool OFTableControllerHelper::tableViewCanEditRowAtIndexPath(UITableView*, NSIndexPath* path) {
    // Streaming lists cannot be edited: _confirmDelete uses the row's index directly on the page,
    // without subtracting the loaded offset.
    return allowEditing() && !hasStreamingSections() && !isCellLeadingOrTrailingAtPath(path);
}

void OFTableControllerHelper::tableViewCommitEditingStyle(UITableView*, UITableViewCellEditingStyle,
                                                          NSIndexPath* path) {
    // Both the place and the resource are kept, because the prompt is answered later and
    // _confirmDelete compares the two.
    mDeletingIndexPath = path;
    mDeletingResource = getCellAtIndexPath(path);
    if (shouldConfirmResourceDeletion()) {
        UIActionSheet* sheet = UIActionSheet::sheetWithTitle(getResourceDeletePromptText(mDeletingResource), this,
                                                             getResourceDeleteCancelText(),
                                                             getResourceDeleteConfirmText(), {});
        sheet->showInView(UIApplication::sharedApplication()->keyWindow());
    } else {
        _confirmDelete();
    }
}

void OFTableControllerHelper::actionSheetDidDismissWithButtonIndex(UIActionSheet* sheet, int buttonIndex) {
    // Any other way of closing the sheet deletes nothing.
    if (buttonIndex != sheet->cancelButtonIndex() && buttonIndex == sheet->destructiveButtonIndex()) _confirmDelete();
}

// Carries out the pending deletion, straight away or after the prompt. With nothing pending it
// returns, so a second call is harmless.
void OFTableControllerHelper::_confirmDelete() {
    if (!mDeletingIndexPath) return;
    Ref<NSIndexPath> path = mDeletingIndexPath;
    Ref<NSObject> expected = mDeletingResource;
    OFTableSectionDescription* section = nullptr;
    // The range is checked first because getSectionForIndexPath asserts on a bad index, and the
    // list may have fewer sections by now.
    if (mSections && path->section() >= 0 && path->section() < static_cast<long>(mSections->count()))
        section = getSectionForIndexPath(path);
    OFTableRowData data = section ? section->gatherDataForRow(static_cast<unsigned>(path->row())) : OFTableRowData{};
    NSObject* found = section && section->page() && data.kind == OFTableRowKindResource &&
                              data.index < section->page()->count()
                          ? section->page()->objectAtIndex(data.index)
                          : nullptr;
    // The list may have reloaded under the sheet: only the row the player
    // chose is deleted, never what took its place.
    if (found && found == expected.get()) {
        // Removing the resource from the page may drop its last reference there, and
        // onResourceWasDeleted still needs it.
        Ref<NSObject> resource(found);
        // The page is changed before the table, since deleting a row makes the table compare its
        // new row count with the old one.
        section->page()->objects()->removeObjectAtIndex(data.index);
        section->removeExpandedView(data.index);
        tableView()->deleteRowsAtIndexPaths({path.get()}, UITableViewRowAnimationFade);
        onResourceWasDeleted(resource);
    }
    // Cleared whether or not the row was found, so an outdated choice cannot be applied later.
    mDeletingIndexPath = nullptr;
    mDeletingResource = nullptr;
}

// Measures through the shared helper cell, so asking for many heights does not build a cell for
// each row.
float OFTableControllerHelper::tableViewHeightForRowAtIndexPath(UITableView* table, NSIndexPath* path) {
    UITableViewCell* cell = getCellForIndex(path, table, true);
    return cell ? cell->frame().size.height : UITableViewCell::kDefaultHeight;
}

void OFTableControllerHelper::tableViewDidSelectRowAtIndexPath(UITableView*, NSIndexPath* path) {
    OFTableSectionDescription* section = getSectionForIndexPath(path);
    if (!section) return;
    OFTableRowKind kind = section->gatherDataForRow(static_cast<unsigned>(path->row())).kind;
    // Leading and trailing rows report their section; every other kind goes to onCellWasClicked.
    // Its resource can be null, for instance for a streaming row not yet loaded, so overrides must
    // allow for that.
    if (kind == OFTableRowKindTrailingCell)
        onTrailingCellWasClickedForSection(section);
    else if (kind == OFTableRowKindLeadingCell)
        onLeadingCellWasClickedForSection(section);
    else
        onCellWasClicked(getCellAtIndexPath(path), path);
}

void OFTableControllerHelper::tableViewAccessoryButtonTappedForRowWithIndexPath(UITableView* table,
                                                                                NSIndexPath* path) {
    // The accessory button does the same as a tap on the row.
    tableViewDidSelectRowAtIndexPath(table, path);
}
