// A dashboard tab holding a list of 10,000 players, linked into the window
// benchmark's build of the game so that the dashboard has a long list to
// scroll while no screen of the client lists that many rows from the server.
// A bundle whose tab file names the tab "LongList" shows it; the rows are
// made the way a server's answer makes them (resources, sections, one
// measuring cell) and arrive as soon as the tab first appears.
#include <string>

#include "Foundation/NSLog.h"
#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFResource.h"
#include "OFTableCellHelper.h"
#include "OFTableSequenceControllerHelper.h"
#include "UIKit/UILabel.h"

namespace {
constexpr long kRows = 10000;
}

class OFLongListRowCell : public OFTableCellHelper {
    NS_CLASS(OFLongListRowCell, OFTableCellHelper)
public:
    void onResourceChanged(NSObject* resource) override {
        auto* r = static_cast<OFResource*>(resource);
        textLabel()->setText("Player " + r->resourceId());
        if (UILabel* detail = detailTextLabel()) detail->setText(std::to_string(100000 - std::stol(r->resourceId()) * 7) + " m");
    }
};

class OFLongListController : public OFTableSequenceControllerHelper {
    NS_CLASS(OFLongListController, OFTableSequenceControllerHelper)
public:
    void populateResourceControllerMap(OFResourceControllerMap& map) override { map[OFResource::staticClass()] = "LongListRow"; }
    NSObject* getService() override { return nullptr; }
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation*) override {
        Ref<OFPaginatedSeries> answer = OFPaginatedSeries::paginatedSeries();
        for (long i = 0; i < kRows; ++i)
            answer->addObject(NSMakeAutoreleased<OFResource>([&](OFResource* r) { return r->initWithId(std::to_string(i + 1)); }));
        success->invokeWith(answer.get());
        // The benchmark reads this line to know the dashboard showed the list.
        NSLog("LongList: %ld rows shown", kRows);
    }
    std::string getNoDataFoundMessage() override { return "No players"; }
    std::string actionCellClassName() override { return ""; }
    void actionPressedForTag(int, NSIndexPath*) override {}
    bool allowPagination() override { return false; }
};

NS_IMPLEMENT_CLASS(OFLongListRowCell, OFTableCellHelper)
NS_IMPLEMENT_CLASS(OFLongListController, OFTableSequenceControllerHelper)
