// The announcements against the loopback server: the browser (rows, the
// latest date kept, all marked read) and an announcement's page (its header,
// the buy link, the reply and close segments, a locked discussion, and the
// announcement alone when user-generated content is off).
#include <gtest/gtest.h>

#include "ForumsFixture.h"
#include "OFAnnouncement.h"
#include "OFAnnouncementBrowserController.h"
#include "OFAnnouncementDetailController.h"
#include "OFDeadEndErrorController.h"
#include "OFForumPost.h"
#include "OFForumPostCell.h"
#include "OFForumThreadCell.h"
#include "OFPostNewMessage.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UISegmentedControl.h"

namespace {

// Downloads the game's announcements as the client does after login.
bool downloadAnnouncements(ForumsOnDashboard& s, unsigned expected) {
    // The unread count is the only sign here that the answer has landed, so expected must be the
    // number of announcements on the server that the player has not read. With two added, a count
    // that stays at 1 makes this return false, and the caller's assertion stops the test.
    OFAnnouncementService::downloadAnnouncements();
    return s.spinUntil([&] { return OFAnnouncementService::unreadAnnouncements() == expected; });
}

// Pushes the browser and taps its top row. It returns nullptr when the browser does not open, when
// it has no rows, or when the tap leads to another kind of screen, so callers assert the result
// before using it. They also download the announcements first.
OFAnnouncementDetailController* openFirst(ForumsOnDashboard& s) {
    auto* browser = s.push<OFAnnouncementBrowserController>(OFAnnouncementBrowserController::announcementBrowser());
    if (!browser) return nullptr;
    auto rows = ForumsOnDashboard::rows<OFForumThreadCell>(browser->tableView());
    if (rows.empty()) return nullptr;
    s.tap(rows[0]);
    return dynamic_cast<OFAnnouncementDetailController*>(s.top());
}

// The segments sit in the right bar item as its custom view. No item and an item of another kind
// both come back as nullptr, which a caller may count as zero segments.
UISegmentedControl* segments(UIViewController* screen) {
    UIBarButtonItem* item = screen->navigationItem()->rightBarButtonItem();
    return item ? dynamic_cast<UISegmentedControl*>(item->customView()) : nullptr;
}

}  // namespace

TEST(Announcements, BrowserListsThemKeepsTheLatestDateAndMarksAllRead) {
    ForumsOnDashboard s;
    // Added older first, so finding "Patch 1.2" in row 0 shows that the rows go by date, newest
    // first, and not in the order they were added.
    s.forums->addAnnouncement({"a1", ForumsOnDashboard::kGameId, "Night cave is out", "Go fly it.", 1700000000});
    s.forums->addAnnouncement({"a2", ForumsOnDashboard::kGameId, "Patch 1.2", "Faster birds.", 1700500000});
    s.openDashboard();
    // Two unread before the browser opens and none at the end of the test, with only the browser
    // in between.
    ASSERT_TRUE(downloadAnnouncements(s, 2));
    auto* browser = s.push<OFAnnouncementBrowserController>(OFAnnouncementBrowserController::announcementBrowser());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->title(), "Announcements");
    const auto rows = ForumsOnDashboard::rows<OFForumThreadCell>(browser->tableView());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->titleLabel()->text(), "Patch 1.2");
    EXPECT_EQ(rows[1]->titleLabel()->text(), "Night cave is out");
    // Nobody posted last in an announcement: the line stays empty.
    EXPECT_EQ(rows[0]->lastPostByLabel()->text(), "");
    // Must stop the test when no date was kept, as the next line reads through the pointer.
    ASSERT_NE(VuzoVedev::lastAnnouncementDateForLocalUser(), nullptr);
    // The kept date is the later of the two: 1700500000, not 1700000000.
    EXPECT_DOUBLE_EQ(VuzoVedev::lastAnnouncementDateForLocalUser()->timeIntervalSince1970(), 1700500000);
    EXPECT_EQ(OFAnnouncementService::unreadAnnouncements(), 0u);
}

TEST(Announcements, DetailShowsTheAnnouncementOverItsDiscussionWithTheBuyLink) {
    ForumsOnDashboard s;
    // The value after the date leaves the discussion unlocked, and the last one names the game to
    // buy. The same "harbour-lights" has to arrive in the description's appId at the end of the
    // test.
    s.forums->addAnnouncement({"a1", ForumsOnDashboard::kGameId, "Harbour Lights is out", "Try it!", 1700000000, false,
                               "harbour-lights"});
    // The reply hangs on "a1", the announcement's own id, because an announcement doubles as the
    // discussion its replies belong to.
    s.forums->addPost({"r1", "a1", "2", "Downloading now."});
    s.openDashboard();
    ASSERT_TRUE(downloadAnnouncements(s, 1));
    OFAnnouncementDetailController* detail = openFirst(s);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->titleLabel()->text(), "Harbour Lights is out");
    EXPECT_EQ(detail->bodyLabel()->text(), "Try it!");
    auto* first = dynamic_cast<OFForumPost*>(detail->firstPost());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->body(), "Try it!");
    // A short body still makes the whole detail area, and the bar follows it.
    EXPECT_FLOAT_EQ(detail->detailWrapperView()->frame().size.height, OFAnnouncementDetailController::kMinimumDetailHeight);
    EXPECT_TRUE(UITestDriver::isShown(detail->headerToolbarView()));
    // The header is one point less than its two parts together. With a detail area of 200 and a
    // bar of 30, for example, it would be 229 high.
    EXPECT_FLOAT_EQ(detail->tableHeaderView()->frame().size.height,
                    OFAnnouncementDetailController::kMinimumDetailHeight + detail->headerToolbarView()->frame().size.height - 1);
    // The replies, without the announcement's own post.
    const auto posts = ForumsOnDashboard::rows<OFForumPostCell>(detail->tableView());
    // One row for one reply: the announcement's text is in the header and must not come a second
    // time as a post.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]->bodyLabel()->text(), "Downloading now.");
    EXPECT_EQ(detail->subscribeButton(), nullptr);

    UISegmentedControl* bar = segments(detail);
    ASSERT_NE(bar, nullptr);
    // Only the reply segment. "Close" joins it when the page is opened from a link, as the last
    // test here shows.
    EXPECT_EQ(bar->numberOfSegments(), 1);
    // The index is set before the handler runs, since the handler is given nothing but the bar to
    // learn which segment was meant. The handler is called directly, so the test has to play out
    // the push itself with advance and settle.
    bar->setSelectedSegmentIndex(0);
    detail->segmentTapped(bar);
    s.driver().advance(0.6);
    s.settle();
    auto* reply = dynamic_cast<OFPostNewMessage*>(s.top());
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->getFormSubmissionUrl(), "discussions/a1/posts.xml");
    // Back to the announcement, because the buy button is on that page and not on the reply form.
    s.pop();

    ASSERT_TRUE(UITestDriver::isShown(detail->buyButton()));
    s.tap(detail->buyButton());
    auto* description = dynamic_cast<ForumsTestApplicationDescriptionController*>(s.top());
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->appId, "harbour-lights");
    EXPECT_EQ(description->placement, "announcementDetailBuy");
}

TEST(Announcements, LockedAndParentalControlledDiscussions) {
    struct Case {
        const char* name;
        bool locked, userContent;
        const char* empty;
        bool toolbar;
    };
    // Each row differs from the open, user-content case in one switch at most, so a wrong message
    // or bar points to its cause.
    const Case cases[] = {
        {"locked", true, true, "Discussion has been disabled for this announcement.", false},
        {"without user content", false, false, "Disabled by Parental Controls", true},
        {"nobody yet", false, true, "No one is discussing this announcement.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case. Its destructor turns user-generated content back on, so the
        // second case cannot leak into the third.
        ForumsOnDashboard s;
        s.forums->addAnnouncement({"a1", ForumsOnDashboard::kGameId, "Rules", "Be kind.", 1700000000, c.locked});
        // Replies there are hidden without user content; the others have none.
        if (!c.userContent) s.forums->addPost({"r1", "a1", "2", "A reply."});
        // Set before the dashboard opens and the announcements are fetched, so that the whole run
        // sees the same setting.
        VuzoVedev::_setDeveloperDisabledUserGeneratedContent(!c.userContent);
        s.openDashboard();
        ASSERT_TRUE(downloadAnnouncements(s, 1));
        OFAnnouncementDetailController* detail = openFirst(s);
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->bodyLabel()->text(), "Be kind.");
        EXPECT_TRUE(ForumsOnDashboard::rows<OFForumPostCell>(detail->tableView()).empty());
        auto* empty = dynamic_cast<OFDeadEndErrorController*>(detail->emptyTableController());
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->message(), c.empty);
        EXPECT_EQ(UITestDriver::isShown(detail->headerToolbarView()), c.toolbar);
        UISegmentedControl* bar = segments(detail);
        // A missing bar counts as 0. Locking takes the reply segment away, while switching user
        // content off hides the replies but still leaves one segment.
        EXPECT_EQ(bar ? bar->numberOfSegments() : 0, c.locked ? 0 : 1);
    }
}

TEST(Announcements, OpenedFromALinkItClosesTheDashboard) {
    ForumsOnDashboard s;
    s.forums->addAnnouncement({"a1", ForumsOnDashboard::kGameId, "Rules", "Be kind.", 1700000000});
    s.openDashboard();
    // The link carries only the id and the title. The body checked below is not among them and
    // nothing was downloaded beforehand, so the page has to fetch it by the id.
    NSDictionary* params = NSDictionary::dictionaryWithEntries({{"announcement_id", NSString::stringWithString("a1")},
                                                               {"announcement_title", NSString::stringWithString("Rules")}});
    auto* detail = s.push<OFAnnouncementDetailController>(
        OFControllerLoaderObjC::loader()->load("AnnouncementDetail", params, nullptr));
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->showCloseButton());
    EXPECT_EQ(detail->title(), "Rules");
    EXPECT_EQ(detail->bodyLabel()->text(), "Be kind.");
    UISegmentedControl* bar = segments(detail);
    ASSERT_NE(bar, nullptr);
    // Stops here unless there are two segments, as the next lines use index 1. Reply keeps index
    // 0, the same as on a page opened from the browser.
    ASSERT_EQ(bar->numberOfSegments(), 2);
    EXPECT_EQ(bar->titleForSegmentAtIndex(1), "Close");
    bar->setSelectedSegmentIndex(1);
    detail->segmentTapped(bar);
    s.driver().advance(0.8);
    // The dashboard may still be closing after the 0.8 seconds, so its state is polled rather than
    // read once.
    EXPECT_TRUE(s.spinUntil([] { return !VuzoVedev::isDashboardHubOpen(); }));
}
