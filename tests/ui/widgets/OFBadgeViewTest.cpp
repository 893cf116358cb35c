// Count badges: hidden at zero, widening about their centre, never below
// their minimum, and a badge button from a layout file that carries its badge.
#include <gtest/gtest.h>

#include <algorithm>

#include "Foundation/NSArray.h"
#include "OFBadgeButton.h"
#include "OFBadgeView.h"
#include "OFGreenBadgeView.h"
#include "OFRedBadgeView.h"
#include "UIKit/UIStringDrawing.h"
#include "UITestDriver.h"
#include "WidgetFixtures.h"

using widgets::solidImage;

namespace {

// Puts the six pieces of both colours into the cache, so it must exist before a badge is made. The
// expected numbers in these tests rest on its sizes: caps 11 wide, a middle 1 wide, all 27 high.
struct BadgeArt : widgets::CacheScope {
    BadgeArt() {
        for (const char* colour : {"Green", "Red"}) {
            put(std::string("OFBadgeLeft") + colour + ".png", solidImage(11, 27, 0.8f, 0.1f, 0.1f));
            put(std::string("OFBadgeRight") + colour + ".png", solidImage(11, 27, 0.8f, 0.1f, 0.1f));
            put(std::string("OFBadgeCenter") + colour + ".png", solidImage(1, 27, 0.8f, 0.1f, 0.1f));
        }
    }
};

float middle(const UIView* v) { return v->frame().origin.x + v->frame().size.width / 2; }

}  // namespace

// Goes in both by number and by text. The badge is brought back to hidden before \"7\" and before
// \"00\", so each of those checks sees a real change.
TEST(OFBadgeView, ZeroHidesTheBadgeAndAnythingElseShowsIt) {
    UITestDriver driver;
    BadgeArt art;
    OFBadgeView* badge = OFBadgeView::redBadge();
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isHidden()) << "a new badge shows 0";
    EXPECT_EQ(badge->label()->text(), "0");
    badge->setValue(3);
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->value(), 3);
    badge->setValue(0);
    EXPECT_TRUE(badge->isHidden());
    badge->setValueText("7");
    EXPECT_FALSE(badge->isHidden());
    badge->setValueText("0");
    EXPECT_TRUE(badge->isHidden());
    badge->setValueText("00");
    EXPECT_FALSE(badge->isHidden()) << "only the text \"0\" hides it";
}

TEST(OFBadgeView, BuiltFromItsThreeImages) {
    UITestDriver driver;
    BadgeArt art;
    OFBadgeView* badge = OFBadgeView::greenBadge();
    EXPECT_EQ(badge->frame().size.width, 29);
    EXPECT_EQ(badge->leftCap()->frame().origin.x, 0);
    EXPECT_EQ(badge->leftCap()->frame().origin.y, 1);  // floor((29 - 27) / 2)
    // The right cap ends at the badge's edge: 29 - 11 = 18.
    EXPECT_EQ(badge->rightCap()->frame().origin.x, 18);
    // The middle runs a point under each cap, which lie above it.
    EXPECT_EQ(badge->centerView()->frame().origin.x, 10);
    // The caps leave 29 - 22 = 7 points between them; one more under each makes 9, running from 10
    // to 19.
    EXPECT_EQ(badge->centerView()->frame().size.width, 9);
    const auto pieces = badge->subviews();
    // Gives a view's place among its siblings, where a later one is drawn above an earlier one. A
    // view that is not there gets the index past the last.
    const auto at = [&](UIView* v) { return std::find(pieces.begin(), pieces.end(), v) - pieces.begin(); };
    EXPECT_LT(at(badge->centerView()), at(badge->leftCap()));
    EXPECT_LT(at(badge->centerView()), at(badge->rightCap()));
    EXPECT_EQ(badge->label()->frame().origin.x, 8);  // floor(11 * 0.75)
    EXPECT_EQ(badge->label()->frame().origin.y, -1);
    // The label is inset by 8 on both sides: 29 - 2 * 8 = 13.
    EXPECT_EQ(badge->label()->frame().size.width, 13);
    EXPECT_FALSE(badge->isUserInteractionEnabled());
}

TEST(OFBadgeView, WiderNumbersGrowItAboutItsCentreAndItNeverShrinksBelowTheMinimum) {
    UITestDriver driver;
    BadgeArt art;
    OFBadgeView* badge = OFBadgeView::redBadge();
    badge->setFrame(CGRectMake(100, 20, 29, 29));
    // The order makes the badge grow twice, fall back from five digits to one, and grow again, so
    // both directions are covered.
    for (const char* text : {"10", "999", "99999", "5", "10"}) {
        SCOPED_TRACE(text);
        // Taken anew before each change, so the half point allowed below applies to one step and
        // is not a total over all of them.
        const float centre = middle(badge);
        badge->setValueText(text);
        const float textWidth = sizeWithFont(text, badge->label()->font()).width;
        EXPECT_GE(badge->label()->frame().size.width + 0.01f, textWidth) << "the number fits";
        // About its centre, to the half point that keeps the origin whole.
        EXPECT_NEAR(middle(badge), centre, 0.5f);
        // The cast drops any fraction, so this holds only for a whole origin. A badge of width 29
        // at 100 has its centre at 114.5; at width 40 its exact origin would be 94.5, which has to
        // move by half a point.
        EXPECT_EQ(badge->frame().origin.x, static_cast<int>(badge->frame().origin.x));
        EXPECT_GE(badge->frame().size.width, 29);
        // The caps stay at the ends.
        EXPECT_EQ(badge->rightCap()->frame().origin.x + 11, badge->frame().size.width);
    }
    // A short number over and over leaves the badge where it is.
    badge->setValueText("5");
    // Read after the first \"5\", since the step down from \"10\" may itself shift the badge by
    // half a point. From here on nothing may drift.
    const CGRect settled = badge->frame();
    for (int i = 0; i < 5; ++i) badge->setValueText("5");
    EXPECT_EQ(badge->frame().origin.x, settled.origin.x);
    EXPECT_EQ(badge->frame().size.width, 29);

    // The minimum of 29 holds for a frame set from outside as well, in both directions, while a
    // larger width is taken as given.
    badge->setFrame(CGRectMake(0, 0, 10, 10));
    EXPECT_EQ(badge->frame().size.width, 29);
    EXPECT_EQ(badge->frame().size.height, 29);
    badge->setFrame(CGRectMake(0, 0, 40, 30));
    EXPECT_EQ(badge->frame().size.width, 40);
}

TEST(OFBadgeView, BadgeButtonFromALayoutCarriesItsBadge) {
    UITestDriver driver;
    BadgeArt art;
    // Each row gives class, name, frame and properties, and the last list connects the button's
    // badgeView to the badge. The objects come back in row order, and the test puts them into the
    // panel itself.
    NSArray* objects = widgets::loadNib({{"UIView", "panel", "0,0,300,200", {}},
                                         {"OFBadgeButton", "button", "40,50,100,40", {{"title", "Inbox"}}},
                                         {"OFRedBadgeView", "badge", "125,40,29,29", {}}},
                                        {{"button", "badgeView", "badge"}});
    ASSERT_NE(objects, nullptr);
    auto* panel = NSCast<UIView>(objects->objectAtIndex(0));
    auto* button = NSCast<OFBadgeButton>(objects->objectAtIndex(1));
    auto* badge = NSCast<OFRedBadgeView>(objects->objectAtIndex(2));
    ASSERT_TRUE(button && badge);
    ASSERT_EQ(button->badgeView(), badge);
    // The offset is the badge's origin less the button's, as the layout placed them: 125 - 40 = 85
    // and 40 - 50 = -10.
    EXPECT_EQ(button->badgeOffset().x, 85);
    EXPECT_EQ(button->badgeOffset().y, -10);
    EXPECT_NE(badge->centerView(), nullptr) << "made with its images";

    UIView* back = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 300, 200)); });
    panel->addSubview(back);
    panel->addSubview(button);
    auto subviews = panel->subviews();
    // Only two views were added; the third is the badge, which the button brought with it.
    ASSERT_EQ(subviews.size(), 3u);
    EXPECT_EQ(subviews[1], button);
    EXPECT_EQ(subviews[2], badge) << "just above the button";

    button->setFrame(CGRectMake(10, 100, 100, 40));
    EXPECT_EQ(badge->frame().origin.x, 95);
    EXPECT_EQ(badge->frame().origin.y, 90);
    // A 100 x 40 button centred on (200, 150) has its origin at (150, 130), and the badge keeps
    // its offset from there.
    button->setCenter(CGPointMake(200, 150));
    EXPECT_EQ(badge->frame().origin.x, 150 + 85);
    EXPECT_EQ(badge->frame().origin.y, 130 - 10);
    // Two digits may widen the badge about its centre and so move its left edge, which is why only
    // y is compared afterwards.
    button->setBadgeNumber(12);
    EXPECT_EQ(button->badgeNumber(), 12);
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->frame().origin.y, 120) << "a value keeps the badge's line";

    // Moved elsewhere, the badge goes along; taken away, it goes too.
    back->addSubview(button);
    ASSERT_EQ(back->subviews().size(), 2u);
    EXPECT_EQ(back->subviews()[1], badge);
    button->removeFromSuperview();
    EXPECT_EQ(badge->superview(), nullptr);
}
