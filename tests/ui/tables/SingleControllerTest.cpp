// A list of one downloaded resource: its rows name their own cells, and an
// empty answer shows the empty-data screen.
#include <gtest/gtest.h>

#include "ListTestScreens.h"
#include "OFDeadEndErrorController.h"
#include "OFTableSectionCellDescription.h"
#include "OFTableSingleControllerHelper.h"
#include "UIKit/UITableView.h"

using namespace listtest;

namespace {

// Keeps its request for the test to answer, and turns the one resource that arrives into rows.
class SingleTestScreen : public OFTableSingleControllerHelper {
    NS_CLASS(SingleTestScreen, OFTableSingleControllerHelper)
public:
    std::vector<ListRequest> requests;
    void doIndexActionOnSuccessInvocation(OFInvocation* s, OFInvocation* f) override { requests.push_back({"show", 0, s, f}); }
    // Builds one untitled section with two rows. Each row pairs a cell name with the same
    // resource, so the cells are chosen here and not through a map from resource class to cell.
    NSMutableArray* tableSectionDescriptionsForResource(NSObject* resource) override {
        OFPaginatedSeries* rows = OFPaginatedSeries::paginatedSeries();
        for (const char* cell : {"ListTestRow", "ListTestLead"}) {
            // The Ref adopts the description that cellController returns and lets go of it at the
            // end of each turn, after the array has taken it in.
            Ref<OFTableSectionCellDescription> row = Ref<OFTableSectionCellDescription>::adopt(
                OFTableSectionCellDescription::cellController(cell, resource));
            rows->addObject(row);
        }
        NSMutableArray* sections = NSMutableArray::array();
        sections->addObject(OFTableSectionDescription::sectionWithTitle("", rows));
        return sections;
    }
    std::string getNoDataFoundMessage() override { return "Player not found"; }
    NSObject* getService() override { return nullptr; }
    std::string actionCellClassName() override { return ""; }
    void actionPressedForTag(int, NSIndexPath*) override {}
};

}  // namespace

NS_IMPLEMENT_CLASS(SingleTestScreen, OFTableSingleControllerHelper)

TEST(SingleController, OneResourceInTwoCellsOrTheEmptyScreen) {
    NSAutoreleasePool pool;
    SingleTestScreen* screen = NSCreate<SingleTestScreen>();
    // Set before the stage shows the screen, because showing it sends the request.
    screen->setResourceId("42");
    Stage stage(screen);
    ASSERT_EQ(screen->requests.size(), 1u);
    stage.answer(screen->requests[0], series({"42"}));
    // Both rows come from the single resource in the answer: the first cell shows its id, the
    // second the fixed text of the leading cell.
    EXPECT_EQ(rowTexts(screen->tableView()), (std::vector<std::string>{"row 42", "Leading"}));

    screen->reloadDataFromServer();
    // An empty answer after a full one, so the message must appear and the two earlier rows must
    // go as well.
    stage.answer(screen->requests.back(), series({}));
    UIView* footer = screen->tableView()->tableFooterView();
    ASSERT_NE(footer, nullptr);
    auto* empty = dynamic_cast<OFDeadEndErrorController*>(footer->viewController());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->messageView()->text(), "Player not found");
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
}
