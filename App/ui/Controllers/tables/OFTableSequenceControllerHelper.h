#pragma once
// The base of server-backed lists: turns the series a service answers into
// sections, picks each row's cell by the resource's class, merges
// incremental answers, and pages: a trailing load-more cell asks for the
// next page and counts what is loaded. Streaming lists fetch rows by offset
// while the player scrolls.
#include <string>
#include <unordered_map>

#include "Foundation/NSArray.h"
#include "Foundation/NSTimer.h"
#include "OFTableControllerHelper.h"

class OFPaginatedSeries;

// Resource class -> cell name.
using OFResourceControllerMap = std::unordered_map<const NSClass*, std::string>;

class OFTableSequenceControllerHelper : public OFTableControllerHelper {
    NS_CLASS(OFTableSequenceControllerHelper, OFTableControllerHelper)

    static constexpr const char* kLoadMoreCellName = "TableSequenceControllerLoadMore";
    static constexpr double kStreamingDelay = 0.1;

    ~OFTableSequenceControllerHelper() override;

    // --- overridables --------------------------------------------------------
    virtual void populateSectionHeaderFooterResourceControllerMap(OFResourceControllerMap& map) { (void)map; }
    virtual void onBeforeResourcesProcessed(OFPaginatedSeries* series) { (void)series; }
    virtual void onResourcesDownloaded(OFPaginatedSeries* series) { (void)series; }
    virtual void onSectionsCreated(NSMutableArray* sections) { (void)sections; }
    void onRefreshingData() override { mNumLoadedPages = 1; }
    virtual bool allowPagination() { return true; }
    bool hasStreamingSections() override { return false; }
    virtual bool usesHeaderResource() { return false; }
    virtual unsigned getHeaderResourceSectionIndex() { return 0; }
    virtual void onHeaderResourceDownloaded(NSObject* resource) { (void)resource; }
    virtual bool usePlainTableSectionHeaders() { return isAlphabeticalList(); }
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    // Required.
    virtual void populateResourceControllerMap(OFResourceControllerMap& map);
    virtual void doIndexActionWithOffset(unsigned offset, OFInvocation* success, OFInvocation* failure);
    virtual std::string getCellControllerNameForStreamingCells();
    virtual void doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure);
    void configureCell(OFTableCellHelper* cell, bool leading, bool trailing, bool odd) override;

    // --- rows ----------------------------------------------------------------
    void viewDidLoad() override;
    NSObject* getResourceFromSection(NSMutableArray* pageObjects, unsigned row) override;
    std::string getCellControllerNameFromSection(NSMutableArray* pageObjects, unsigned row) override;
    NSObject* getResourceAtIndexPath(NSIndexPath* path);
    NSIndexPath* getFirstIndexPathForResource(NSObject* resource);
    UIView* getHeaderForSection(long section);
    UIView* getFooterForSection(long section);
    UIView* tableViewViewForHeaderInSection(UITableView* table, long section) override;
    UIView* tableViewViewForFooterInSection(UITableView* table, long section) override;
    float tableViewHeightForHeaderInSection(UITableView* table, long section) override;
    float tableViewHeightForFooterInSection(UITableView* table, long section) override;
    // Autoreleased: the kept meta-data objects of that class.
    NSArray* getMetaDataOfType(const NSClass* cls);
    OFResourceControllerMap& resourceControllerMap() { return mResourceControllerMap; }

    // --- loading -------------------------------------------------------------
    void _reloadTableData() override;
    void _onDataLoaded(OFPaginatedSeries* series, bool incremental) override;
    NSMutableArray* _sectionsFromResources(OFPaginatedSeries* series);
    // Leaves out, and logs, each row whose resource has no cell mapped, and
    // the sections left with nothing to show.
    void _dropRowsWithoutCells(NSMutableArray* sections);
    void _appendNumItems(unsigned count, unsigned sectionIndex);

    // --- pagination ----------------------------------------------------------
    bool _isDataPaginated();
    void _createAndDisplayPaginationControls();
    NSIndexPath* _getPaginationCellIndexPath();
    void _setPaginationCellIsLoading(bool loading);
    void onTrailingCellWasClickedForSection(OFTableSectionDescription* section) override;
    void onTrailingCellWasClickedForSection(OFTableSectionDescription* section, OFInvocation* chainedSuccess,
                                            OFInvocation* chainedFailure);
    void doLoadMore(OFInvocation* chainedSuccess, OFInvocation* chainedFailure);
    void _paginationRequestSucceeded(NSObject* series, NSObject* chained);
    void _paginationRequestFailed(NSObject* data, NSObject* chained);
    void tableViewWillDisplayCell(UITableView* table, UITableViewCell* cell, NSIndexPath* path) override;
    void _downloadCurrentStreamingPage();
    void _streamingPaginationSucceeded(NSObject* series);
    // Also drops a streaming request that has not gone out yet.
    void cancelPendingReplies() override;
    bool isLoadingNextPage() const { return mIsLoadingNextPage; }
    unsigned numLoadedPages() const { return mNumLoadedPages; }

private:
    OFResourceControllerMap mResourceControllerMap;
    bool mIsLoadingNextPage = false;
    unsigned mNumLoadedPages = 0;
    Ref<NSArray> mMetaDataObjects;
    Ref<NSTimer> mCountdownToStreamingRequest;
};
