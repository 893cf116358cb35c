// Review pictures of the received invitations in the dashboard opened over a
// frame of the game, on the phone and on the large screen: the list (one
// invitation new, one seen), an invitation's page opened by tapping its row,
// and the overlay that announces one. With BIRD_WRITE_REVIEW set they go to
// tests/ui/review/invites-*.png.
#include <gtest/gtest.h>

#include <string>

#include "InvitesFixture.h"
#include "OFInviteNotificationController.h"
#include "OFUser.h"
#include "OFViewInviteController.h"

namespace {

bool isMarkYellow(const uint8_t* p) { return p[0] > 220 && p[1] > 200 && p[2] < 170; }
bool isPanelGreen(const uint8_t* p) { return p[0] < 70 && p[1] > 70 && p[1] < 130 && p[2] > 70 && p[2] < 120; }

// The rectangle of a view as the player sees it, in landscape points.
CGRect seen(UIView* view) {
    const CGRect r = view->convertRectToView(view->bounds(), nullptr);
    const CGPoint a = UITestDriver::landscapePoint(r.origin);
    const CGPoint b = UITestDriver::landscapePoint(CGPointMake(CGRectGetMaxX(r), CGRectGetMaxY(r)));
    return CGRectMake(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

int countIn(const UprightFrame& f, CGRect r, bool (*pred)(const uint8_t*)) {
    return f.count(int(r.origin.x), int(r.origin.y), int(CGRectGetMaxX(r)), int(CGRectGetMaxY(r)), pred);
}

}  // namespace

TEST(InvitesReview, ListPageAndOverlayOverTheGame) {
    if (!UIWebView::engineAvailable()) GTEST_SKIP() << "no web engine";
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        const std::string suffix = std::string(profile) == "ipad" ? "-large" : "";
        InvitesClient client(profile);
        ASSERT_TRUE(client.game.ok());
        client.invites->add({"i1", "2", "Bird Cave", "Bet you can't get past the third waterfall!"});
        ReceivedInviteRoutes::Invite seenInvite{"i2", "4", "Cave Racer", "Race you to the exit."};
        seenInvite.viewed = true;
        client.invites->add(seenInvite);

        OFInvitationsController* list = client.openList();
        ASSERT_NE(list, nullptr);
        const auto cells = InvitesClient::rows(list);
        ASSERT_EQ(cells.size(), 2u);
        const UprightFrame shown = client.game.picture("invites-list" + suffix + ".png");
        // The new invitation's mark is drawn; the seen one has none.
        EXPECT_GT(countIn(shown, seen(cells[0]->freshnessIndicator()), isMarkYellow), 30);
        CGRect secondMark = seen(cells[1]->freshnessIndicator());
        EXPECT_EQ(countIn(shown, secondMark, isMarkYellow), 0);

        client.game.driver().tap(cells[0]);
        client.game.driver().advance(0.7);
        auto* page = dynamic_cast<OFViewInviteController*>(client.top());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(client.settled(page));
        UIWebView* view = page->webView();
        ASSERT_TRUE(client.spinUntil([&] {
            return view->stringByEvaluatingJavaScriptFromString("document.body ? document.body.innerText : ''")
                       .find("third waterfall") != std::string::npos;
        }));
        const uint64_t frames = view->framesReceived();
        client.spinUntil([&] { return view->framesReceived() > frames + 1; }, 5);
        client.game.picture("invites-page" + suffix + ".png");
        client.game.close();

        OFUser* kit = NSMakeAutoreleased<OFUser>([](OFUser* u) { return u->initWithId("2"); });
        kit->setName("Kit");
        OFInviteNotificationController::showInviteNotification("Kit invites you to fly through Bird Cave.", kit,
                                                               "New invitation");
        client.game.driver().advance(0.7);
        UIView* header = client.game.driver().findByText("New invitation");
        ASSERT_NE(header, nullptr);
        const UprightFrame overlay = client.game.picture("invites-overlay" + suffix + ".png");
        CGRect panel = seen(header->superview());
        EXPECT_GT(countIn(overlay, panel, isPanelGreen), int(panel.size.width * panel.size.height / 3));
        client.game.driver().tap(client.game.driver().findByText("Close"));
        client.game.driver().advance(0.8);
    }
}
