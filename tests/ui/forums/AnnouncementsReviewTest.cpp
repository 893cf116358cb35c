// Review pictures of an announcement on the dashboard the game opens, on the
// phone ("iphone") and the large screen ("ipad"): the browser, and an
// announcement with its buy button over its discussion, reached by a tap.
// BIRD_WRITE_REVIEW=1 writes them to tests/ui/review/.
#include <gtest/gtest.h>

#include "ForumsFixture.h"
#include "OFAnnouncementBrowserController.h"
#include "OFAnnouncementDetailController.h"
#include "OFForumPostCell.h"
#include "OFForumThreadCell.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIStringDrawing.h"

// Walks the same path once per device profile, building a new ForumsOnDashboard each pass and
// putting the profile into the picture names so the two passes keep separate files. The
// announcements and posts are added before the dashboard opens and the download starts, and the
// browser is pushed only once both announcements count as unread. The detail screen is then taken
// from the top of the stack after a tap on the first row. A failed ASSERT ends the whole test, so
// a failure on "iphone" leaves "ipad" unrun.
TEST(AnnouncementsReview, BrowserAndAnAnnouncementWithItsBuyButton) {
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        const std::string suffix = std::string("-") + profile + ".png";
        ForumsOnDashboard s(profile);
        ASSERT_TRUE(s.game->ok());
        s.forums->addAnnouncement({"a1", ForumsOnDashboard::kGameId, "Harbour Lights is out!",
                                   "Our new game takes the birds down to the harbour at night: six new levels, "
                                   "lighthouses to dodge and a ferry to race. Free this week.",
                                   1700500000, false, "harbour-lights"});
        s.forums->addAnnouncement({"a2", ForumsOnDashboard::kGameId, "Patch 1.2", "Faster birds.", 1700000000, true});
        s.forums->addPost({"r1", "a1", "2", "Downloading it now, the ferry race looks great."});
        s.forums->addPost({"r2", "a1", "3", "Lighthouses!"});
        s.forums->setLastPlayedGame("2", "Bird Cave");
        s.openDashboard();
        OFAnnouncementService::downloadAnnouncements();
        ASSERT_TRUE(s.spinUntil([] { return OFAnnouncementService::unreadAnnouncements() == 2; }));
        auto* browser = s.push<OFAnnouncementBrowserController>(OFAnnouncementBrowserController::announcementBrowser());
        ASSERT_NE(browser, nullptr);
        const auto rows = ForumsOnDashboard::rows<OFForumThreadCell>(browser->tableView());
        // Also guards the rows[0] tap below against an empty table.
        ASSERT_EQ(rows.size(), 2u);
        s.driver().settle();
        // Only checks that the picture has pixels; a changed look does not fail here.
        EXPECT_FALSE(s.game->picture("announcements-browser" + suffix).rgba.empty());

        s.tap(rows[0]);
        auto* detail = dynamic_cast<OFAnnouncementDetailController*>(s.top());
        // The cast gives null when the tap left some other screen on top.
        ASSERT_NE(detail, nullptr);
        EXPECT_TRUE(UITestDriver::isShown(detail->buyButton()));
        // The whole body shows in the header.
        UILabel* body = detail->bodyLabel();
        // The height limit of 1e7 is in effect none, so the text wraps at the label's own width
        // and reports its full height. The half point allows for rounding: 60.4 fits a 60 point
        // label, 61 does not.
        EXPECT_LE(sizeWithFont(body->text(), body->font(), CGSizeMake(body->frame().size.width, 1e7f)).height,
                  body->frame().size.height + 0.5f);
        s.driver().settle();
        EXPECT_FALSE(s.game->picture("announcements-detail" + suffix).rgba.empty());
    }
}
