// The review pictures of navigation, tables and the panels over them, drawn
// by the real compositor through GL and read back (written under
// tests/platform/review/ when BIRD_WRITE_REVIEW is set):
//   navigation.png  a navigation stack showing a table with a segmented
//                   control, switches, a spinner and the accessories;
//   action-sheet.png the same with an action sheet over it;
//   popover.png     a popover from a bar item on the large-screen profile
//                   (drawn at half size);
//   table-index.png a sectioned list with its index column under a finger.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "GL/GLScreenshot.h"
#include "GLTestContext.h"
#include "GL/GLDisplay.h"
#include "QuartzCore/CAAnimationClock.h"
#include "UIKit/UIActionSheet.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIPopoverController.h"
#include "UIKit/UISegmentedControl.h"
#include "UIKit/UISwitch.h"
#include "UIKit/UITableViewController.h"
#include "UIKit/UITableViewIndex.h"
#include "UIKit/UIViewCompositor.h"
#include "UIKit/UIWindow.h"

namespace {

// A settings list: switches, a spinner and the accessory kinds.
class SettingsScreen : public UITableViewController {
    // The table view controller machinery reads this list through the overrides below, which index
    // `sections` unchecked. A section or row is valid only from 0 to one less than the count the
    // two counting methods return.
    NS_CLASS(SettingsScreen, UITableViewController)
    struct Row {
        std::string text, detail;
        int kind;  // 0 plain, 1 switch on, 2 switch off, 3 spinner, 4 chevron, 5 detail button
    };
    // The popover test removes the last section from this member before its table is presented.
    // The counts below are therefore taken from the vector and must not become fixed numbers.
    std::vector<std::vector<Row>> sections{
        {{"Sound", "", 1}, {"Music", "", 2}, {"Vibration", "", 1}},
        {{"Leaderboards", "12 boards", 4}, {"Achievements", "31 of 40", 4}, {"Loading scores", "", 3},
         {"Invite friends", "by mail", 5}}};
    long numberOfSectionsInTableView(UITableView*) override { return static_cast<long>(sections.size()); }
    long tableViewNumberOfRowsInSection(UITableView*, long s) override {
        return static_cast<long>(sections[static_cast<size_t>(s)].size());
    }
    // Any section but the first is titled "Social", so a third section added above would share
    // that title until this line changes.
    std::string tableViewTitleForHeaderInSection(UITableView*, long s) override { return s == 0 ? "Options" : "Social"; }
    // Each call builds a new cell and never asks the table for a used one. Rows differ in their
    // accessory, so a switch or spinner cannot turn up on a row of another kind.
    UITableViewCell* tableViewCellForRowAtIndexPath(UITableView* t, NSIndexPath* p) override {
        const Row& row = sections[static_cast<size_t>(p->section())][static_cast<size_t>(p->row())];
        auto* cell = NSMakeAutoreleased<UITableViewCell>(
            [](UITableViewCell* c) { return c->initWithStyle(UITableViewCellStyleValue1, ""); });
        (void)t;
        cell->textLabel()->setText(row.text);
        cell->detailTextLabel()->setText(row.detail);
        if (row.kind == 1 || row.kind == 2) {
            // No size is given here. The first test later asks the switch for its bounds to find
            // the pixel it reads.
            auto* sw = NSMakeAutoreleased<UISwitch>([](UISwitch* s) { return s->initWithFrame(CGRectZero); });
            sw->setOn(row.kind == 1);
            cell->setAccessoryView(sw);
            // The switch is the control in these rows, so the row itself takes no selection
            // highlight.
            cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        } else if (row.kind == 3) {
            auto* spin = NSMakeAutoreleased<UIActivityIndicatorView>([](UIActivityIndicatorView* v) {
                return v->initWithActivityIndicatorStyle(UIActivityIndicatorViewStyleGray);
            });
            // Nothing here starts the spinner, and one that hides when stopped would leave the
            // row's right side empty in the picture.
            spin->setHidesWhenStopped(false);
            cell->setAccessoryView(spin);
        } else if (row.kind == 4) {
            cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        } else if (row.kind == 5) {
            cell->setAccessoryType(UITableViewCellAccessoryDetailDisclosureButton);
        }
        return cell;
    }
};
NS_IMPLEMENT_CLASS(SettingsScreen, UITableViewController)

// A list in alphabetical sections with an index column of the initials.
class FriendsScreen : public UITableViewController {
    NS_CLASS(FriendsScreen, UITableViewController)
    std::vector<std::string> initials{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                      "N", "O", "P", "R", "S", "T", "V", "W"};
    // Q, U, X, Y and Z are left out of the initials, which makes 21 sections and, at two rows
    // each, 42 rows.
    long numberOfSectionsInTableView(UITableView*) override { return static_cast<long>(initials.size()); }
    long tableViewNumberOfRowsInSection(UITableView*, long) override { return 2; }
    std::string tableViewTitleForHeaderInSection(UITableView*, long s) override { return initials[static_cast<size_t>(s)]; }
    // The index titles are the section list itself, so entry n of the column stands for section n.
    std::vector<std::string> sectionIndexTitlesForTableView(UITableView*) override { return initials; }
    UITableViewCell* tableViewCellForRowAtIndexPath(UITableView* t, NSIndexPath* p) override {
        UITableViewCell* cell = t->dequeueReusableCellWithIdentifier("friend");
        // Null means that no used cell is waiting. The new cell must carry the same identifier as
        // the request above, or it would never be found again.
        if (!cell)
            cell = NSMakeAutoreleased<UITableViewCell>(
                [](UITableViewCell* c) { return c->initWithStyle(UITableViewCellStyleDefault, "friend"); });
        // The text is set on new and reused cells alike, otherwise a reused cell would keep its
        // former name. Section 0 gives "Alex" for row 0 and "Anna" for row 1.
        cell->textLabel()->setText(initials[static_cast<size_t>(p->section())] + (p->row() == 0 ? "lex" : "nna"));
        return cell;
    }
};
NS_IMPLEMENT_CLASS(FriendsScreen, UITableViewController)

class NavigationReviewTest : public testing::Test {
protected:
    // GoogleTest runs this even when an ASSERT has left the test body early. Scripted answers and
    // the key window are static state, which would otherwise reach the next test.
    void TearDown() override {
        UIActionSheet::clearScriptedAnswers();
        UIWindow::resignKeyWindow();
    }
    // Composites a frame at the screen's size and answers it top row first.
    std::vector<uint8_t> frame(int w, int h) {
        // Brings animations up to the clock's present time without advancing it, so two calls in a
        // row show the same moment.
        CAAnimationClock::shared().step();
        glViewport(0, 0, w, h);
        glClearColor(0.2f, 0.5f, 0.3f, 1);  // stands for the game beneath
        glClear(GL_COLOR_BUFFER_BIT);
        UIViewCompositor::shared().compositeOver(nullptr, w, h);
        std::vector<uint8_t> up(static_cast<size_t>(w) * h * 4), rgba(up.size());
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
        // glReadPixels delivers the bottom row first. For h = 480, output row 0 is copied from row
        // 479 and row 479 from row 0.
        for (int y = 0; y < h; ++y)
            std::copy_n(&up[static_cast<size_t>(h - 1 - y) * w * 4], static_cast<size_t>(w) * 4, &rgba[static_cast<size_t>(y) * w * 4]);
        return rgba;
    }
    // Answers the R, G, B, A bytes of one pixel, without a bounds check: for w = 320, x = 160, y =
    // 40 the offset is (40 * 320 + 160) * 4 = 51840. The pointer reaches into px, so it is good
    // only until that vector is reassigned or destroyed.
    static const uint8_t* at(const std::vector<uint8_t>& px, int w, int x, int y) {
        return &px[(static_cast<size_t>(y) * w + x) * 4];
    }
    // Passes time by hand, without waiting: the clock moves first, then the animations read it,
    // then the run loop handles what has come due. settle(0.1) takes two steps. Ten additions of
    // 0.05 fall just short of 0.5 in a double, so settle(0.5) takes eleven.
    void settle(double seconds) {
        for (double t = 0; t < seconds; t += 0.05) {
            clock.advance(0.05);
            CAAnimationClock::shared().step();
            NSRunLoop::currentRunLoop()->runOnce(0);
        }
    }
    void write(const char* name, const std::vector<uint8_t>& px, int w, int h) {
        // It is enough that the variable is set; its value is not read, so "0" writes the pictures
        // too. Without it the tests still check their pixels.
        if (getenv("BIRD_WRITE_REVIEW")) {
            EXPECT_TRUE(writeRGBAPNG(std::string(BIRD_SOURCE_DIR) + "/tests/platform/review/" + name, px.data(), w, h));
        }
    }
    // A stack of two screens, the table on top, in a key window of the screen's size.
    UINavigationController* stack(UIWindow* window, SettingsScreen** top) {
        auto* root = NSCreate<UIViewController>();
        // This title becomes the label of the back button once the second screen is pushed, which
        // the first test checks.
        root->setTitle("Profile");
        auto* nav = NSMakeAutoreleased<UINavigationController>(
            [&](UINavigationController* n) { return n->initWithRootViewController(root); });
        window->addSubview(nav->view());
        nav->view()->setFrame(window->bounds());
        // The stack appears with its root alone before the settings screen is pushed, so that the
        // push has a screen to go back to.
        nav->viewWillAppear(false);
        nav->viewDidAppear(false);
        auto* settings = NSCreate<SettingsScreen>();
        settings->setTitle("Settings");
        settings->navigationItem()->setRightBarButtonItem(settings->editButtonItem());
        auto* seg = NSMakeAutoreleased<UISegmentedControl>(
            [](UISegmentedControl* s) { return s->initWithItems({"Friends", "Global", "Near Me"}); });
        seg->setSegmentedControlStyle(UISegmentedControlStyleBar);
        seg->setSelectedSegmentIndex(1);
        UIView* header = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 320, 46)); });
        header->setBackgroundColor(UIColor::colorWithRed(0.86f, 0.88f, 0.92f, 1));
        // Leaves 10 points at either side and 8 above and below: 10 + 300 + 10 = 320 and 8 + 30 +
        // 8 = 46. With the flexible width below, the side margins stay if the header is widened,
        // so a 768 point header gives a 748 point control.
        seg->setFrame(CGRectMake(10, 8, 300, 30));
        seg->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        header->addSubview(seg);
        settings->tableView()->setTableHeaderView(header);
        nav->pushViewController(settings, false);
        // Lays everything out before returning, so callers can ask for frames and composite at
        // once.
        window->layoutIfNeeded();
        *top = settings;
        return nav;
    }

    // A fixture object is made for each test, so each starts at 4000 seconds, and time moves only
    // through settle().
    NSManualMonotonicClock clock{4000.0};
};

TEST_F(NavigationReviewTest, ANavigationStackWithATableAndThenAnActionSheetOverIt) {
    constexpr int kW = 320, kH = 480;
    // The context has the window's size, so one point is one pixel and window coordinates can
    // index the picture directly.
    GLTestContext gl{kW, kH};
    ASSERT_TRUE(gl.ok());
    auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, kW, kH)); });
    window->makeKeyWindow();
    window->makeVisible();
    SettingsScreen* settings = nullptr;
    UINavigationController* nav = stack(window, &settings);
    ASSERT_EQ(nav->topViewController(), settings);
    ASSERT_EQ(nav->navigationBar()->backButton()->currentTitle(), "Profile");
    settle(0.1);
    std::vector<uint8_t> px = frame(kW, kH);
    write("navigation.png", px, kW, kH);
    // The bar's blue-grey across the top; the cells white below the header.
    const uint8_t* bar = at(px, kW, 160, 40);
    // The backdrop, about (51, 128, 77), also has less red than blue. It is the next check, blue
    // above 100, that fails if the bar was not drawn.
    EXPECT_LT(bar[0], bar[2]);
    EXPECT_GT(bar[2], 100);
    // The sum is 186: bar 44, table header 46, section title 22, first row 44, then 30 into the
    // second row. x = 150 lies between that row's text and its switch.
    const uint8_t* cell = at(px, kW, 150, static_cast<int>(44 + 46 + 22 + 44 + 30));
    EXPECT_GT(cell[0], 240);
    // The first switch (on) shows the blue of its track on the right of row one.
    UITableViewCell* sound = settings->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    ASSERT_NE(sound, nullptr);
    UIView* sw = sound->accessoryView();
    // Ten points in from the left end is track and not knob, as the knob of a switch that is on
    // rests at the right.
    const CGPoint swPoint = sw->convertPointToWindow(CGPointMake(10, sw->bounds().size.height / 2));
    const uint8_t* blue = at(px, kW, static_cast<int>(swPoint.x), static_cast<int>(swPoint.y));
    EXPECT_GT(blue[2], 180);
    EXPECT_LT(blue[0], 60);

    UIActionSheet* sheet = UIActionSheet::sheetWithTitle("Report this player for bad language?", nullptr, "Cancel",
                                                         "Yes, Report", {"Block Player"});
    sheet->showInView(nav->view());
    // Lets the sheet and its dimming come to rest before the picture is taken.
    settle(0.5);
    px = frame(kW, kH);
    write("action-sheet.png", px, kW, kH);
    // The destructive button's red, the screen above the sheet dimmed.
    const CGRect destructive = sheet->buttonRect(0);
    // A hundred points left of the middle avoids the button's centred letters. The rectangle is
    // used without conversion, which holds only while the sheet's origin is the window's.
    const uint8_t* red = at(px, kW, static_cast<int>(CGRectGetMidX(destructive)) - 100, static_cast<int>(CGRectGetMidY(destructive)));
    EXPECT_GT(red[0], 150);
    EXPECT_LT(red[1], 80);
    // The same pixel read above 240 before the sheet was shown, so a value under 200 can only come
    // from the dimming.
    const uint8_t* dimmed = at(px, kW, 150, static_cast<int>(44 + 46 + 22 + 44 + 30));
    EXPECT_LT(dimmed[0], 200);
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    // Reassigning px invalidates `red` and `dimmed`, so nothing may read them from here on.
    px = frame(kW, kH);
    window->setHidden(true);
    // Composites once more with the window hidden while the GL context still exists, because the
    // compositor is shared and outlives this test.
    frame(kW, kH);
}

TEST_F(NavigationReviewTest, APopoverFromABarItemOnTheLargeScreen) {
    GLDisplay::shared().close();  // a profile is chosen before the display opens
    // Kept as a string of its own, because the profile it is read from is about to be replaced.
    const std::string before = UIDevice::profile().name;
    ASSERT_TRUE(UIDevice::selectProfile("ipad"));
    {
        constexpr int kW = 768, kH = 1024;
        GLTestContext gl{kW, kH};
        ASSERT_TRUE(gl.ok());
        auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, kW, kH)); });
        window->makeKeyWindow();
        window->makeVisible();
        SettingsScreen* settings = nullptr;
        stack(window, &settings);
        // The item has no target or action, as it serves only as the place the popover points to.
        UIBarButtonItem* compose = UIBarButtonItem::systemItem(UIBarButtonSystemItemCompose, nullptr, nullptr);
        settings->navigationItem()->setLeftBarButtonItem(compose);
        auto* inside = NSCreate<SettingsScreen>();
        inside->setContentSizeForViewInPopover(CGSizeMake(320, 400));
        // Leaves just "Options" with its three rows, and must come before the popover asks the
        // table for its contents.
        inside->sections.pop_back();
        auto* popover = NSMakeAutoreleased<UIPopoverController>(
            [&](UIPopoverController* p) { return p->initWithContentViewController(inside); });
        popover->presentPopoverFromBarButtonItem(compose, UIPopoverArrowDirectionAny, false);
        inside->viewWillAppear(false);
        window->layoutIfNeeded();
        settle(0.1);
        std::vector<uint8_t> px = frame(kW, kH);
        // Half size: each picture pixel the mean of four.
        std::vector<uint8_t> half(static_cast<size_t>(kW / 2) * (kH / 2) * 4);
        // The sum of four bytes is at most 1020 and is formed as int, so it cannot overflow, and
        // the division rounds down: 10, 20, 30 and 41 give 25. The last picture pixel, (383, 511),
        // reads columns 766 and 767 of rows 1022 and 1023, the final ones.
        for (int y = 0; y < kH / 2; ++y)
            for (int x = 0; x < kW / 2; ++x)
                for (int c = 0; c < 4; ++c)
                    half[(static_cast<size_t>(y) * (kW / 2) + x) * 4 + c] = static_cast<uint8_t>(
                        (at(px, kW, 2 * x, 2 * y)[c] + at(px, kW, 2 * x + 1, 2 * y)[c] + at(px, kW, 2 * x, 2 * y + 1)[c] +
                         at(px, kW, 2 * x + 1, 2 * y + 1)[c]) / 4);
        write("popover.png", half, kW / 2, kH / 2);
        // The frame's dark blue round the content, just under the arrow's tip.
        EXPECT_EQ(popover->popoverArrowDirection(), UIPopoverArrowDirectionUp);
        const CGPoint tip = popover->arrowTip();
        const uint8_t* frameColour = at(px, kW, static_cast<int>(tip.x), static_cast<int>(tip.y) + 8);
        EXPECT_LT(frameColour[0], 60);
        EXPECT_GT(frameColour[2], frameColour[0]);
        // The screen beside it is not dimmed: the table's white still shows.
        const uint8_t* white = at(px, kW, kW - 100, 44 + 46 + 22 + 44 + 30);
        EXPECT_GT(white[0], 240);
        popover->dismissPopoverAnimated(false);
        window->setHidden(true);
        frame(kW, kH);
    }
    // The block above has ended by now, so the large context is destroyed before the former
    // profile is chosen again.
    UIDevice::selectProfile(before);
}

TEST_F(NavigationReviewTest, AnIndexColumnShowsItsShadeOnlyUnderAFinger) {
    constexpr int kW = 320, kH = 480;
    GLTestContext gl{kW, kH};
    ASSERT_TRUE(gl.ok());
    auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, kW, kH)); });
    window->makeKeyWindow();
    window->makeVisible();
    auto* friends = NSCreate<FriendsScreen>();
    window->addSubview(friends->view());
    friends->view()->setFrame(window->bounds());
    friends->viewWillAppear(false);
    window->layoutIfNeeded();
    UITableViewIndex* index = friends->tableView()->indexView();
    ASSERT_NE(index, nullptr);
    // The column's mean brightness, away from its letters' middle line and edges.
    auto columnLight = [&](const std::vector<uint8_t>& px) {
        long sum = 0, n = 0;
        // Samples columns 296, 298, 312 and 314 over rows 40 to 439, which makes 1600 red values,
        // and the mean is rounded down.
        for (int y = 40; y < kH - 40; ++y)
            for (int x : {kW - 24, kW - 22, kW - 8, kW - 6}) sum += at(px, kW, x, y)[0], ++n;
        return sum / n;
    };
    settle(0.1);
    std::vector<uint8_t> idle = frame(kW, kH);
    // Calls the index directly with no touch object, so this checks the shade alone and not the
    // scrolling to a section.
    index->touchesBegan(nullptr, nullptr);
    settle(0.1);
    std::vector<uint8_t> touched = frame(kW, kH);
    write("table-index.png", touched, kW, kH);
    // The column must darken by more than 30 levels: from an idle 250, a touched 219 passes and
    // 220 does not.
    EXPECT_LT(columnLight(touched) + 30, columnLight(idle));
    // Beside the column the cells are as they were.
    EXPECT_EQ(at(touched, kW, 200, 300)[0], at(idle, kW, 200, 300)[0]);
    index->touchesEnded(nullptr, nullptr);
    settle(0.1);
    // Asks for equality, not nearness, so a shade that has only partly faded fails.
    EXPECT_EQ(columnLight(frame(kW, kH)), columnLight(idle));
    friends->view()->removeFromSuperview();
    window->setHidden(true);
    frame(kW, kH);
}

TEST_F(NavigationReviewTest, AnActionSheetFromABarItemOnTheLargeScreenShowsInAPopover) {
    GLDisplay::shared().close();  // a profile is chosen before the display opens
    const std::string before = UIDevice::profile().name;
    ASSERT_TRUE(UIDevice::selectProfile("ipad"));
    {
        constexpr int kW = 768, kH = 1024;
        GLTestContext gl{kW, kH};
        ASSERT_TRUE(gl.ok());
        auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, kW, kH)); });
        window->makeKeyWindow();
        window->makeVisible();
        SettingsScreen* settings = nullptr;
        stack(window, &settings);
        UIBarButtonItem* action = UIBarButtonItem::systemItem(UIBarButtonSystemItemAction, nullptr, nullptr);
        settings->navigationItem()->setLeftBarButtonItem(action);
        // The item was added after stack() had done its layout, so its button needs a place before
        // the sheet can point to it.
        window->layoutIfNeeded();
        UIActionSheet* sheet =
            UIActionSheet::sheetWithTitle("Are you sure you want to submit an abuse report?", nullptr, "Cancel", "Yes, Report", {});
        sheet->showFromBarButtonItem(action, true);
        settle(0.5);
        // The checks below go through this pointer, so the test has to stop here if the sheet was
        // not put in a popover.
        ASSERT_NE(sheet->popover(), nullptr);
        std::vector<uint8_t> px = frame(kW, kH);
        std::vector<uint8_t> half(static_cast<size_t>(kW / 2) * (kH / 2) * 4);
        for (int y = 0; y < kH / 2; ++y)
            for (int x = 0; x < kW / 2; ++x)
                for (int c = 0; c < 4; ++c)
                    half[(static_cast<size_t>(y) * (kW / 2) + x) * 4 + c] = static_cast<uint8_t>(
                        (at(px, kW, 2 * x, 2 * y)[c] + at(px, kW, 2 * x + 1, 2 * y)[c] + at(px, kW, 2 * x, 2 * y + 1)[c] +
                         at(px, kW, 2 * x + 1, 2 * y + 1)[c]) / 4);
        write("action-sheet-popover.png", half, kW / 2, kH / 2);
        EXPECT_EQ(sheet->popover()->popoverArrowDirection(), UIPopoverArrowDirectionUp);
        // The destructive button's red inside the popover.
        const CGRect destructive = sheet->convertRectToView(sheet->buttonRect(0), nullptr);
        // Twelve points in from the left edge is clear of the button's centred title.
        const uint8_t* red = at(px, kW, static_cast<int>(CGRectGetMinX(destructive)) + 12, static_cast<int>(CGRectGetMidY(destructive)));
        EXPECT_GT(red[0], 150);
        EXPECT_LT(red[1], 80);
        // Below the last button, still inside the frame, no cancel button: the frame's dark colour.
        const CGRect f = sheet->popover()->popoverFrame();
        // Allows for two borders and 10 points of slack below the destructive button. A further
        // row for Cancel would push the frame's lower edge past that.
        EXPECT_LT(CGRectGetMaxY(f), CGRectGetMaxY(destructive) + 2 * UIPopoverController::kBorder + 10);
        // The screen is not dimmed: the table's white beside the popover.
        const uint8_t* white = at(px, kW, kW - 100, 44 + 46 + 22 + 44 + 30);
        EXPECT_GT(white[0], 240);
        // The cancel index is still used to dismiss, though no such button is drawn, and the
        // dismissal has to take the popover away as well.
        sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
        EXPECT_TRUE(UIPopoverController::visiblePopovers().empty());
        window->setHidden(true);
        frame(kW, kH);
    }
    UIDevice::selectProfile(before);
}

}  // namespace
