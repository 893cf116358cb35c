#pragma once
// Small list screens for the list tests: their index action records the
// request and keeps the invocations, so a test answers with hand-made
// series instead of a server. Cells are made by name as the dashboard makes
// them ("ListTestRow" is OFListTestRowCell, ...).
#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/Ref.h"
#include "OFInvocation.h"
#include "OFNavigationController.h"
#include "OFPaginatedSeries.h"
#include "OFPaginatedSeriesHeader.h"
#include "OFResource.h"
#include "OFTableCellHelper.h"
#include "OFTableCellHelperActionCell.h"
#include "OFTableSectionDescription.h"
#include "OFTableSequenceControllerHelper.h"
#include "OFTableStaticControllerHelper.h"
#include "OFViewController.h"
#include "UITestDriver.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"

// A resource row: its label shows the id; its height is 40 plus 10 per unit of
// the id's last digit modulo 3, so rows measure differently.
class OFListTestRowCell : public OFTableCellHelper {
    NS_CLASS(OFListTestRowCell, OFTableCellHelper)
    static inline int configured = 0;
    bool initOFTableCellHelper(const std::string& name) override;
    void onResourceChanged(NSObject* resource) override;
    UILabel* label = nullptr;
};

// The same with a height that never changes.
class OFListTestConstantCell : public OFListTestRowCell {
    NS_CLASS(OFListTestConstantCell, OFListTestRowCell)
    bool hasConstantHeight() const override { return true; }
};

class OFListTestLeadCell : public OFTableCellHelper {
    NS_CLASS(OFListTestLeadCell, OFTableCellHelper)
    bool initOFTableCellHelper(const std::string& name) override;
};

// The open row below a resource, with one button of tag 7.
class OFListTestActionCell : public OFTableCellHelperActionCell {
    NS_CLASS(OFListTestActionCell, OFTableCellHelperActionCell)
    bool initOFTableCellHelper(const std::string& name) override;
    UIButton* button = nullptr;
};

class OFListTestHeaderController : public OFViewController {
    NS_CLASS(OFListTestHeaderController, OFViewController)
    void loadView() override;
};

struct ListRequest {
    std::string kind;  // "index", "page", "offset"
    unsigned number = 0;
    Ref<OFInvocation> success, failure;
};

class ListTestScreen : public OFTableSequenceControllerHelper {
    NS_CLASS(ListTestScreen, OFTableSequenceControllerHelper)
public:
    std::vector<ListRequest> requests;
    std::vector<Ref<NSObject>> clicked;
    std::vector<Ref<NSObject>> deleted;
    std::vector<std::pair<int, Ref<NSIndexPath>>> actions;
    Ref<NSObject> headerResource;
    std::string leading, trailing, notification;
    std::string headerController;
    bool autoLoad = true, alwaysRefresh = false, alphabetical = false, editing = false, confirmDelete = false,
         newAtBottom = false, streaming = false, headerResourceUsed = false, paginate = true;
    std::string cellName = "ListTestRow";

    void populateResourceControllerMap(OFResourceControllerMap& map) override { map[OFResource::staticClass()] = cellName; }
    NSObject* getService() override { return nullptr; }
    void doIndexActionOnSuccessInvocation(OFInvocation* s, OFInvocation* f) override { requests.push_back({"index", 0, s, f}); }
    void doIndexActionWithPage(unsigned page, OFInvocation* s, OFInvocation* f) override {
        requests.push_back({"page", page, s, f});
    }
    void doIndexActionWithOffset(unsigned offset, OFInvocation* s, OFInvocation* f) override {
        requests.push_back({"offset", offset, s, f});
    }
    std::string getCellControllerNameForStreamingCells() override { return "ListTestRow"; }
    std::string getNoDataFoundMessage() override { return "Nothing here yet"; }
    std::string getDataNotLoadedYetMessage() override { return "Search to see players"; }
    std::string actionCellClassName() override { return "ListTestAction"; }
    void actionPressedForTag(int tag, NSIndexPath* path) override { actions.push_back({tag, path}); }
    void onCellWasClicked(NSObject* resource, NSIndexPath*) override { clicked.push_back(resource); }
    void onResourceWasDeleted(NSObject* resource) override { deleted.push_back(resource); }
    void onHeaderResourceDownloaded(NSObject* resource) override { headerResource = resource; }
    std::string getLeadingCellControllerNameForSection(OFTableSectionDescription*) override { return leading; }
    std::string getTrailingCellControllerNameForSection(OFTableSectionDescription*) override { return trailing; }
    std::string getTableHeaderControllerName() override { return headerController; }
    bool autoLoadData() override { return autoLoad; }
    bool shouldAlwaysRefreshWhenShown() override { return alwaysRefresh; }
    bool isAlphabeticalList() override { return alphabetical; }
    bool allowEditing() override { return editing; }
    bool shouldConfirmResourceDeletion() override { return confirmDelete; }
    bool isNewContentShownAtBottom() override { return newAtBottom; }
    bool hasStreamingSections() override { return streaming; }
    bool usesHeaderResource() override { return headerResourceUsed; }
    bool allowPagination() override { return paginate; }
    bool shouldRefreshAfterNotification() override { return !notification.empty(); }
    std::string getNotificationToRefreshAfter() override { return notification; }
    bool isNotificationResourceValid(NSObject* resource) override {
        auto* r = dynamic_cast<OFResource*>(resource);
        return r && r->resourceId() != "bad";
    }

    size_t count(const std::string& kind) const {
        size_t n = 0;
        for (const ListRequest& r : requests)
            if (r.kind == kind) ++n;
        return n;
    }
};

// A screen of two fixed cells.
class StaticTestScreen : public OFTableStaticControllerHelper {
    NS_CLASS(StaticTestScreen, OFTableStaticControllerHelper)
public:
    std::vector<Ref<NSObject>> clicked;
    std::vector<Ref<NSIndexPath>> paths;
    int indexCalls = 0;
    NSMutableArray* buildTableSectionDescriptions() override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* path) override {
        clicked.push_back(resource);
        paths.push_back(path);
    }
    void doIndexActionOnSuccessInvocation(OFInvocation*, OFInvocation*) override { ++indexCalls; }
    std::string getNoDataFoundMessage() override { return ""; }
    NSObject* getService() override { return nullptr; }
    void _onDataLoaded(OFPaginatedSeries*, bool) override {}
    std::string getCellControllerNameFromSection(NSMutableArray*, unsigned) override { return ""; }
    std::string actionCellClassName() override { return ""; }
    void actionPressedForTag(int, NSIndexPath*) override {}
};

namespace listtest {

// Resources with these ids, and an optional page header.
OFPaginatedSeries* series(const std::vector<std::string>& ids);
OFPaginatedSeries* page(int first, int count, int currentPage, int perPage, int totalPages, int totalObjects);
OFResource* resource(const std::string& id);

// A window with a navigation stack whose root is the screen, shown.
struct Stage {
    // Landscape: the stack fills a 480 x 320 dashboard turned into the
    // portrait window, as the player holds the phone.
    explicit Stage(UIViewController* root, bool landscape = false);
    ~Stage();
    UITestDriver driver;
    Ref<UIWindow> window;
    Ref<UIView> dashboard;
    Ref<OFNavigationController> nav;
    // Answers the request (success with the series) and lets the reply arrive.
    void answer(const ListRequest& request, OFPaginatedSeries* series);
    void fail(const ListRequest& request);
};

// The texts of the rows that show, top first.
std::vector<std::string> rowTexts(UITableView* table);

}  // namespace listtest
