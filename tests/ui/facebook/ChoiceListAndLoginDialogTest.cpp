// The choice list over the dashboard (its buttons, a tap on a choice or on
// the dimmed screen) and the client's login dialog, which slides out of the
// keyboard's way on a large screen and leaves its frame alone on a phone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FacebookDialogFixture.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "OFChoiceButton.h"
#include "OFChoiceList.h"
#include "OFChoiceListController.h"
#include "OFChoiceListDelegate.h"
#include "OFFBDialog.h"
#include "OFRootController.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIScreen.h"

using fbui::Client;

namespace {

// Keeps every answer in order and not just the last, so an answer given twice would be noticed.
class Answers : public OFChoiceListDelegate {
public:
    void userDidChoiceListWithAnswer(int answer) override { answers.push_back(answer); }
    std::vector<int> answers;
};

NSArray* strings(const std::vector<std::string>& texts) {
    NSMutableArray* out = NSMutableArray::array();
    for (const std::string& t : texts) out->addObject(NSString::stringWithString(t));
    return out;
}

TEST(ChoiceList, ShowsItsChoicesAndAnswersOnceWithTheTappedIndexOrMinusOne) {
    struct Case {
        const char* profile;
        std::vector<std::string> choices;
        int tap;  // the choice tapped, -1: the dimmed screen
    };
    // The empty list is a case of its own: nothing but the dimming button is shown, and tapping it
    // must still answer and close the list.
    for (const Case& k : {Case{"iphone", {}, -1}, Case{"iphone", {"Share", "Invite", "Cancel"}, 1},
                          Case{"ipad", {"Share", "Invite"}, -1}}) {
        SCOPED_TRACE(std::string(k.profile) + " " + std::to_string(k.choices.size()));
        Client c(k.profile);
        c.game.openFromScores();
        UIViewController* root = VuzoVedev::getRootController();
        ASSERT_NE(root, nullptr);
        Answers answers;
        const CGPoint at = CGPointMake(40, 60);
        Ref<OFChoiceListController> list(OFChoiceList::showChoiceListWithDelegate(&answers, at, strings(k.choices)));
        ASSERT_TRUE(list);
        // The modal screen is asked for through the root's own class when that is an
        // OFRootController, and through the plain view controller otherwise.
        auto presented = [&] {
            auto* dashboardRoot = dynamic_cast<OFRootController*>(root);
            return dashboardRoot ? dashboardRoot->modalViewController() : root->modalViewController();
        };
        EXPECT_EQ(presented(), list.get());
        c.game.driver().settle();

        UIView* content = list->content();
        const std::vector<UIView*>& shown = content->subviews();
        // The content's corner as the player sees it. Measuring the buttons from here removes the
        // offset of a dashboard that does not start at the screen's corner.
        const CGPoint origin = UITestDriver::landscapePoint(content->convertPointToWindow(CGPointZero));
        // One more than the choices because of the dimming button at index 0, so choice i is found
        // at i + 1.
        ASSERT_EQ(shown.size(), k.choices.size() + 1);
        EXPECT_EQ(dynamic_cast<OFChoiceButton*>(shown[0]), nullptr);  // the dimming button, under the choices
        for (size_t i = 0; i < k.choices.size(); ++i) {
            auto* button = dynamic_cast<OFChoiceButton*>(shown[i + 1]);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->titleForState(UIControlStateNormal), k.choices[i]);
            EXPECT_EQ(button->returnValue(), static_cast<int>(i));
            // Choices are stacked down from the requested point, each 100 by 20: the third, i = 2,
            // starts at 60 + 40 = 100.
            EXPECT_TRUE(CGRectEqualToRect(button->frame(), CGRectMake(40, 60 + 20.0f * i, 100, 20)));
            // Upright where the player sees the dashboard.
            const CGPoint mid = UITestDriver::centerOf(button);
            // The middle of a button lies at 40 + 100 / 2 = 90 across and 60 + 20 / 2 = 70 down,
            // plus 20 for each choice above it. Buttons drawn sideways would miss these numbers.
            EXPECT_EQ(mid.x - origin.x, 90);
            EXPECT_EQ(mid.y - origin.y, 70 + 20.0f * i);
        }
        // The dimming covers the list's whole area: the screen on a phone, the dashboard on a large screen.
        EXPECT_TRUE(CGRectEqualToRect(shown[0]->frame(), content->bounds()));
        const CGSize area = content->bounds().size;
        const CGSize screen = UIScreen::mainScreen()->bounds().size;
        // Areas are compared, not sides, because width and height may be swapped between the
        // turned content and the screen.
        if (std::string(k.profile) == "iphone") {
            EXPECT_EQ(area.width * area.height, screen.width * screen.height);
        }
        if (k.tap >= 0)
            c.game.driver().tap(shown[k.tap + 1]);
        else
            c.game.driver().tapAt(CGPointMake(400, 280));
        c.game.driver().settle();
        // Comparing the whole vector demands exactly one answer: {1} after tapping "Invite", {-1}
        // after the dimmed screen.
        EXPECT_EQ(answers.answers, std::vector<int>{k.tap});
        EXPECT_EQ(presented(), nullptr);
    }
}

class FacebookLoginDialogKeyboard : public testing::Test {
protected:
    void SetUp() override {
        // The dialog shows its page in a web view, so these tests are skipped, not failed, where
        // no engine is available.
        if (!UIWebView::engineAvailable()) GTEST_SKIP() << "no web engine";
    }
    // Stands in for a real keyboard by posting its notification.
    static void keyboard(const char* name) { NSNotificationCenter::defaultCenter()->postNotificationName(name, nullptr); }
};

TEST_F(FacebookLoginDialogKeyboard, OnALargeScreenItSlidesOnceAndBack) {
    Client c("ipad");
    c.game.openFromScores();
    Ref<OFFBDialog> dialog = Ref<OFFBDialog>::adopt(NSMake<OFFBDialog>([&](OFFBDialog* d) { return d->initWithSession(c.session); }));
    dialog->showInView(nullptr);
    c.game.driver().settle();
    // Narrowed for the landscape dashboard: 400 points across the screen's short side.
    EXPECT_EQ(dialog->bounds().size.height, 400);
    // Taken once the dialog has settled, so it is the resting place and not a point along the
    // opening animation.
    const CGPoint rest = dialog->center();

    // Posted twice on purpose: the second one must not slide the dialog again, so it ends 150
    // points away and not 300.
    keyboard(UIKeyboardWillShowNotification);
    keyboard(UIKeyboardWillShowNotification);
    c.game.driver().settle();
    EXPECT_TRUE(dialog->isSlidUp());
    EXPECT_EQ(dialog->center().x, rest.x + 150);
    EXPECT_EQ(dialog->center().y, rest.y);
    // Stays false here: on a large screen the dialog moves instead of making room in its page,
    // which is what this flag reports on a phone.
    EXPECT_FALSE(dialog->showingKeyboard());

    // Doubled as well, so that a second slide back would carry the dialog 150 points past its
    // resting place.
    keyboard(UIKeyboardWillHideNotification);
    keyboard(UIKeyboardWillHideNotification);
    c.game.driver().settle();
    EXPECT_FALSE(dialog->isSlidUp());
    EXPECT_TRUE(CGPointEqualToPoint(dialog->center(), rest));
}

TEST_F(FacebookLoginDialogKeyboard, OnAPhoneItsFrameStaysAndThePageTakesTheRoom) {
    Client c("iphone");
    Ref<OFFBDialog> dialog = Ref<OFFBDialog>::adopt(NSMake<OFFBDialog>([&](OFFBDialog* d) { return d->initWithSession(c.session); }));
    dialog->showInView(nullptr);
    c.game.driver().settle();
    // The frame, centre and page size before the keyboard, each compared with its value
    // afterwards.
    const CGRect bounds = dialog->bounds();
    const CGPoint center = dialog->center();
    const CGRect page = dialog->webView()->frame();
    keyboard(UIKeyboardWillShowNotification);
    keyboard(UIKeyboardWillShowNotification);
    c.game.driver().settle();
    EXPECT_FALSE(dialog->isSlidUp());
    EXPECT_TRUE(CGRectEqualToRect(dialog->bounds(), bounds));
    EXPECT_TRUE(CGPointEqualToPoint(dialog->center(), center));
    EXPECT_TRUE(dialog->showingKeyboard());
    // The page gains 40 points once, although the notification came twice; a second widening would
    // make it 80.
    EXPECT_EQ(dialog->webView()->frame().size.width, page.size.width + 40);
}

}  // namespace
