#pragma once
// The base of every list screen of the dashboard. A screen answers
// questions (which request, which cell for a row, which header, which
// texts); the base runs the load cycle: on the first appearance it shows the
// loading overlay and asks the screen to start its index request, turns the
// answer into sections (the subclass's _onDataLoaded), adds the table
// header, shows the empty-data screen as footer when nothing came, and
// reloads. It refreshes incrementally on a notification, deletes rows (with
// an optional confirmation sheet), and makes, measures and skins the rows'
// cells (one measuring cell per cell name).
#include <string>
#include <unordered_map>
#include <vector>

#include "Foundation/NSMutableArray.h"
#include "Foundation/Ref.h"
#include "OFInvocation.h"
#include "OFTableCellHelper.h"
#include "OFTableReplyForwarder.h"
#include "OFTableRowKind.h"
#include "UIKit/UIActionSheet.h"
#include "UIKit/UITableViewController.h"

class NSNotification;
class OFDeadEndErrorController;
class OFPaginatedSeries;
class OFTableSectionDescription;
class OFUser;

class OFTableControllerHelper : public UITableViewController, public UIActionSheetDelegate {
    NS_CLASS(OFTableControllerHelper, UITableViewController)

    bool initWithStyle(UITableViewStyle style) override;
    ~OFTableControllerHelper() override;

    // --- overridables --------------------------------------------------------
    virtual std::string getTextToShowWhileLoading() { return "Downloading"; }
    virtual UIViewController* getNoDataFoundViewController() { return nullptr; }
    virtual std::string getTableHeaderViewName() { return ""; }
    virtual std::string getTableHeaderControllerName() { return ""; }
    virtual void onTableHeaderCreated(UIViewController* header) { (void)header; }
    virtual void onTableFooterCreated(UIViewController* footer) { (void)footer; }
    virtual void onCellResourceChanged(OFTableCellHelper* cell, NSObject* resource) {
        (void)cell;
        (void)resource;
    }
    virtual bool shouldDisplayEmptyDataSet() { return true; }
    virtual void onLeadingCellWasClickedForSection(OFTableSectionDescription* section) { (void)section; }
    virtual void onTrailingCellWasClickedForSection(OFTableSectionDescription* section) { (void)section; }
    virtual void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) {
        (void)resource;
        (void)indexPathInTable;
    }
    virtual void onRefreshingData() {}
    virtual bool shouldAlwaysRefreshWhenShown() { return false; }
    virtual bool isNewContentShownAtBottom() { return false; }
    virtual bool shouldRefreshAfterNotification() { return false; }
    virtual std::string getNotificationToRefreshAfter() { return ""; }
    virtual bool isNotificationResourceValid(NSObject* resource) {
        (void)resource;
        return true;
    }
    virtual std::string getLeadingCellControllerNameForSection(OFTableSectionDescription* section) {
        (void)section;
        return "";
    }
    virtual std::string getTrailingCellControllerNameForSection(OFTableSectionDescription* section) {
        (void)section;
        return "";
    }
    virtual void onLeadingCellWasLoaded(OFTableCellHelper* cell, OFTableSectionDescription* section) {
        (void)cell;
        (void)section;
    }
    virtual void onTrailingCellWasLoaded(OFTableCellHelper* cell, OFTableSectionDescription* section) {
        (void)cell;
        (void)section;
    }
    virtual bool autoLoadData() { return true; }
    virtual std::string getDataNotLoadedYetMessage() { return ""; }
    virtual UIView* getBackgroundView() { return nullptr; }
    virtual bool hasStreamingSections() { return false; }
    virtual bool isAlphabeticalList() { return false; }
    virtual bool allowEditing() { return false; }
    virtual bool shouldConfirmResourceDeletion() { return false; }
    virtual std::string getResourceDeletePromptText(NSObject* resource) {
        (void)resource;
        return "Are you sure?";
    }
    virtual std::string getResourceDeleteCancelText() { return "Cancel"; }
    virtual std::string getResourceDeleteConfirmText() { return "Confirm"; }
    virtual void onResourceWasDeleted(NSObject* resource) { (void)resource; }
    // The default cell skin.
    virtual void configureCell(OFTableCellHelper* cell, bool leading, bool trailing, bool odd);
    // Required of every screen (the base asserts).
    virtual std::string getNoDataFoundMessage();
    virtual NSObject* getService();
    virtual void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure);
    virtual void _onDataLoaded(OFPaginatedSeries* data, bool incremental);
    virtual NSObject* getResourceFromSection(NSMutableArray* pageObjects, unsigned row);
    virtual std::string getCellControllerNameFromSection(NSMutableArray* pageObjects, unsigned row);
    virtual std::string actionCellClassName();
    virtual void actionPressedForTag(int tag, NSIndexPath* indexPath);

    // --- life cycle ---------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void setView(UIView* view) override;
    UITableView* tableView();
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;
    // A list keeps its view on a memory warning.
    void didReceiveMemoryWarning() override {}

    // --- loading ------------------------------------------------------------
    // Fresh invocations to this list's reply handlers.
    OFInvocation* onSuccessInvocation();
    virtual OFInvocation* onFailureInvocation();
    bool _shouldRefresh();
    void _refreshData();
    void reloadDataFromServer() { _refreshData(); }
    void _onDataLoadedWrapper(NSObject* data) { _onDataLoadedWrapper(data, false); }
    void _onDataLoadedWrapper(NSObject* data, bool incremental);
    void _onDataFailedLoading(NSObject* data);
    void _refreshDataIncrementally(NSObject* notification);
    // Through the navigation controller; a list outside one may show its own.
    virtual void showLoadingScreen();
    virtual void hideLoadingScreen();
    virtual void _reloadTableData();
    void _createSectionLeadingAndTrailingCells();
    void _createAndDisplayTableHeader();
    void _displayEmptyDataSetView(UIViewController* controller, const std::string& message);
    void _removeEmptyDataSetView();
    UIViewController* emptyTableController() const { return mEmptyTableController; }
    UIViewController* tableHeaderController() const { return mTableHeaderController; }
    // Lets the next load build its header afresh.
    void clearTableHeaderController() { mTableHeaderController = nullptr; }
    UIView* tableHeaderView() const { return mTableHeaderView; }
    // Lets go of the requests running for this list: their replies reach nothing.
    virtual void cancelPendingReplies();

    // --- context and helpers ------------------------------------------------
    OFUser* getPageContextUser();
    bool isInHiddenTab();
    NSMutableArray* sections() const { return mSections; }
    void setSections(NSMutableArray* sections) { mSections = sections; }
    void insertSection(OFTableSectionDescription* section, unsigned index);
    OFTableSectionDescription* getSectionWithIdentifier(const std::string& identifier);
    OFTableSectionDescription* getSectionForIndexPath(NSIndexPath* path);
    unsigned getNumCellsInSection(long index);
    unsigned getNumCellsInTable();
    NSObject* getCellAtIndexPath(NSIndexPath* path);
    unsigned _getLoadedBaseRowIndex();
    unsigned _getNumItemsLoaded();
    void _changeResource(NSObject* resource, OFTableCellHelper* cell, unsigned index);
    virtual UIView* createPlainTableSectionHeader(long section);
    bool _isScrolledToHead();
    void _scrollToTableHead(bool animated);
    NSIndexPath* deletingIndexPath() const { return mDeletingIndexPath; }
    NSObject* owningTabBarItem() const { return mOwningTabBarItem; }
    void setOwningTabBarItem(NSObject* item) { mOwningTabBarItem = item; }

    // --- rows and cells -----------------------------------------------------
    OFTableCellHelper* loadCell(const std::string& name);
    UITableViewCell* getCellForIndex(NSIndexPath* path, UITableView* table, bool useHelperCell);
    bool isCellLeadingOrTrailingAtPath(NSIndexPath* path);
    OFTableRowKind cellTypeAtIndexPath(NSIndexPath* path);
    bool isExpandedAtIndexPath(NSIndexPath* path);
    void toggleExpansionAtIndexPath(NSIndexPath* path);
    // How many measuring cells exist (one per cell name).
    size_t helperCellCount() const { return mHelperCellsForHeight.size(); }
    OFTableCellHelper* helperCellNamed(const std::string& name) const;

    // --- data source and delegate -------------------------------------------
    long numberOfSectionsInTableView(UITableView*) override;
    long tableViewNumberOfRowsInSection(UITableView*, long section) override;
    std::string tableViewTitleForHeaderInSection(UITableView*, long section) override;
    UITableViewCell* tableViewCellForRowAtIndexPath(UITableView* table, NSIndexPath* path) override;
    std::vector<std::string> sectionIndexTitlesForTableView(UITableView*) override;
    long tableViewSectionForSectionIndexTitle(UITableView*, const std::string& title, long index) override;
    bool tableViewCanEditRowAtIndexPath(UITableView*, NSIndexPath* path) override;
    void tableViewCommitEditingStyle(UITableView*, UITableViewCellEditingStyle style, NSIndexPath* path) override;
    float tableViewHeightForRowAtIndexPath(UITableView* table, NSIndexPath* path) override;
    void tableViewDidSelectRowAtIndexPath(UITableView*, NSIndexPath* path) override;
    void tableViewAccessoryButtonTappedForRowWithIndexPath(UITableView* table, NSIndexPath* path) override;
    void actionSheetDidDismissWithButtonIndex(UIActionSheet* sheet, int buttonIndex) override;
    void _confirmDelete();

protected:
    [[noreturn]] void forgotToOverride(const char* selector) const;
    OFTableReplyForwarder* replyForwarder();
    // The kind and index of a row, streaming rows included.
    OFTableRowData rowData(OFTableSectionDescription* section, unsigned row);

    Ref<NSMutableArray> mSections;

private:
    Ref<UIViewController> mTableHeaderController;
    Ref<UIView> mTableHeaderView;
    Ref<UIViewController> mEmptyTableController;
    std::unordered_map<std::string, Ref<OFTableCellHelper>> mHelperCellsForHeight;
    Ref<UITableView> mMyTableView;
    Ref<UIView> mContainerView;
    NSObject* mOwningTabBarItem = nullptr;
    Ref<NSIndexPath> mDeletingIndexPath;
    // The resource the pending deletion is about, so that a list reloaded
    // under the sheet does not lose another row.
    Ref<NSObject> mDeletingResource;
    Ref<OFTableReplyForwarder> mForwarder;
    bool mObservingRefresh = false;
};
