// What the lists look like, drawn by the compositor as the player sees them:
// a list with a leading cell, odd and even rows, a selected and an expanded
// row and the load-more cell; the load-more cell loading and at its end; the
// empty-data screen; the overlay halfway up; the offline and maintenance
// screens, made from their layout files. With BIRD_WRITE_REVIEW set each is
// written to tests/ui/review/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Foundation/NSBundle.h"
#include "Foundation/NSData.h"
#include "ListTestScreens.h"
#include "../support/ReviewPictures.h"
#include "OFDeadEndErrorController.h"
#include "OFImageCache.h"
#include "OFImageLoader.h"
#include "OFControllerLoaderObjC.h"
#include "OFLoadingController.h"
#include "OFLoadingView.h"
#include "OFServerMaintenanceNoticeController.h"
#include "OFTableSequenceControllerLoadMoreCell.h"
#include "UIKit/UITableView.h"

using namespace listtest;

namespace {

using review::ArtBundle;

bool shoot(Stage& stage, const char* name) { return review::shoot(stage.driver, stage.window.get(), name); }

bool listReviewNear(UITestDriver::Pixel p, int r, int g, int b, int tolerance = 30) { return review::near(p, r, g, b, tolerance); }

// The middle of a row, in landscape points, below the 44-point bar.
UITestDriver::Pixel rowPixel(Stage& stage, UITableView* table, long row, float x = 300) {
    CGRect r = table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0));
    float y = r.origin.y - table->contentOffset().y + r.size.height / 2 + 44;
    return stage.driver.screenshotPixel(static_cast<int>(x), static_cast<int>(y));
}

}  // namespace

TEST(ListReview, RowsOfEveryKind) {
    NSAutoreleasePool pool;
    ArtBundle art;
    ListTestScreen* screen = NSCreate<ListTestScreen>();
    screen->leading = "ListTestLead";
    screen->setTitle("Friends");
    Stage stage(screen, true);
    // Rows 9, 10 and 11 measure 40, 40 and 50 points: all fits on the screen.
    stage.answer(screen->requests[0], page(9, 3, 1, 3, 4, 12));
    UITableView* table = screen->tableView();
    screen->toggleExpansionAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
    table->selectRowAtIndexPath(NSIndexPath::indexPathForRow(3, 0), false, UITableViewScrollPositionNone);
    stage.driver.settle(1);
    ASSERT_TRUE(shoot(stage, "list-rows.png"));
    // Leading in dark green, even and odd rows in near greys, the selected row in green.
    EXPECT_TRUE(listReviewNear(rowPixel(stage, table, 0), 0x24, 0x5e, 0x5c, 40)) << "leading";
    UITestDriver::Pixel even = rowPixel(stage, table, 4), odd = rowPixel(stage, table, 1);
    EXPECT_GT(even.r, 200);
    EXPECT_GT(odd.r, 200);
    EXPECT_NE(even.r * 65536 + even.g * 256 + even.b, odd.r * 65536 + odd.g * 256 + odd.b) << "odd rows differ";
    UITestDriver::Pixel selected = rowPixel(stage, table, 3);
    EXPECT_GT(selected.g, selected.r + 20) << "selected row green";
    EXPECT_EQ(rowTexts(table).back(), "Load 3 More");
}

TEST(ListReview, TheLoadMoreCellLoadingAndAtTheEnd) {
    NSAutoreleasePool pool;
    ArtBundle art;
    ListTestScreen* screen = NSCreate<ListTestScreen>();
    Stage stage(screen, true);
    stage.answer(screen->requests[0], page(1, 3, 1, 3, 2, 5));
    UITableView* table = screen->tableView();
    screen->doLoadMore(nullptr, nullptr);
    stage.driver.settle(0.2);
    ASSERT_TRUE(shoot(stage, "list-load-more-loading.png"));
    EXPECT_EQ(rowTexts(table).back(), "Loading");
    stage.answer(screen->requests.back(), page(4, 2, 2, 3, 2, 5));
    table->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(table->numberOfRowsInSection(0) - 1, 0),
                                  UITableViewScrollPositionBottom, false);
    ASSERT_TRUE(shoot(stage, "list-load-more-end.png"));
    EXPECT_EQ(rowTexts(table).back(), "No More To Load");
    EXPECT_NE(stage.driver.findByText("Showing 5 of 5"), nullptr);
}

TEST(ListReview, TheEmptyDataScreen) {
    NSAutoreleasePool pool;
    ArtBundle art;
    ListTestScreen* screen = NSCreate<ListTestScreen>();
    Stage stage(screen, true);
    stage.answer(screen->requests[0], series({}));
    ASSERT_TRUE(shoot(stage, "list-empty.png"));
    EXPECT_NE(stage.driver.findByText("Nothing here yet"), nullptr);
}

TEST(ListReview, TheOverlayHalfwayUp) {
    NSAutoreleasePool pool;
    ArtBundle art;
    ListTestScreen* screen = NSCreate<ListTestScreen>();
    Stage stage(screen, true);
    stage.answer(screen->requests[0], page(1, 5, 1, 5, 1, 5));
    UITestDriver::Pixel before = rowPixel(stage, screen->tableView(), 0, 100);
    ASSERT_TRUE(stage.driver.screenshot(""));
    before = rowPixel(stage, screen->tableView(), 0, 100);
    stage.nav->showLoadingIndicator();
    stage.driver.advance(0.125);
    ASSERT_TRUE(shoot(stage, "overlay-halfway.png"));
    UITestDriver::Pixel dimmed = rowPixel(stage, screen->tableView(), 0, 100);
    EXPECT_LT(dimmed.r, before.r - 40) << "the list dims";
    EXPECT_GT(dimmed.r, 20) << "but not all the way yet";
    // The panel's centre piece is partly in view at the bottom edge.
    UITestDriver::Pixel panel = stage.driver.screenshotPixel(200, 316);
    EXPECT_TRUE(listReviewNear(panel, 0x1c, 0x56, 0x55, 40)) << panel.r << "," << panel.g << "," << panel.b;
    stage.nav->hideLoadingIndicator();
}

TEST(ListReview, TheOfflineAndMaintenanceScreens) {
    NSAutoreleasePool pool;
    ArtBundle art;
    Stage stage(NSCreate<OFViewController>(), true);
    OFDeadEndErrorController* offline = OFDeadEndErrorController::mustBeOnlineErrorWithMessage(
        "You need to be online to see your friends. Connect and try again.");
    stage.nav->pushViewController(offline, false);
    stage.driver.settle(1);
    ASSERT_TRUE(shoot(stage, "offline.png"));
    EXPECT_NE(stage.driver.findByText("You're Offline"), nullptr);

    const std::string reply = "<server_interruption><server_interruption_notice>The servers are being upgraded. "
                              "Back by 14:00 UTC.</server_interruption_notice></server_interruption>";
    OFServerMaintenanceNoticeController* notice = OFServerMaintenanceNoticeController::maintenanceControllerWithHtmlData(
        NSData::dataWithBytes(reply.data(), reply.size()));
    stage.nav->pushViewController(notice, false);
    stage.driver.settle(1);
    ASSERT_TRUE(shoot(stage, "maintenance.png"));
    EXPECT_NE(stage.driver.findByText("The servers are being upgraded. Back by 14:00 UTC."), nullptr);
    EXPECT_NE(stage.driver.findByText("Maintenance"), nullptr);
}
